// The demo restaurant of `merchant add --demo`: enough catalogue, customers and recent orders in
// every status that each screen of the desk and the benchmark have something real to show.
#include "Database.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace ovreta::server {
namespace {

struct Product {
    int category;  // index into the categories
    const char* name;
    const char* detail;
    double price;
    const char* unit;
    double stock;
    bool active = true;
};

struct Customer {
    const char* name;
    std::vector<const char*> phones;                     // the first is the main one
    std::vector<std::pair<const char*, int>> addresses;  // text, district index; first is main
};

struct OrderPlan {
    int day;       // 0 today, 1 yesterday, ...
    int customer;  // -1: the walk-in customer
    const char* status;
    const char* tipo;  // Entrega, Retirada, Mesa
    const char* payment;
    const char* input;
    std::vector<std::pair<int, double>> items;  // product index, quantity
    const char* obs = "";
};

const char* const kCategories[] = {"Lanches", "Pizzas", "Pratos e marmitas", "Bebidas", "Sobremesas"};
const char* const kCategoryDetails[] = {"Hambúrgueres e sanduíches na chapa", "Pizzas grandes, 8 fatias",
                                        "Comida caseira por quilo e marmitas",
                                        "Bebidas geladas e sucos naturais", "Doces da casa"};

const std::vector<Product> kProducts = {
    {0, "X-Burger", "Pão, hambúrguer 150 g, queijo e molho da casa", 22.90, "UN", 50},
    {0, "X-Salada", "X-Burger com alface, tomate e cebola roxa", 24.90, "UN", 50},
    {0, "X-Bacon", "X-Burger com bacon crocante", 27.50, "UN", 40},
    {0, "Misto quente", "Presunto e queijo no pão de forma", 12.00, "UN", 30},
    {1, "Pizza Margherita", "Molho de tomate, muçarela, tomate e manjericão", 54.90, "UN", 20},
    {1, "Pizza Calabresa", "Calabresa fatiada, cebola e azeitonas", 52.90, "UN", 20},
    {1, "Pizza Quatro Queijos", "Muçarela, provolone, parmesão e catupiry", 58.90, "UN", 15},
    {2, "Comida por quilo", "Bufê completo, pesado na hora", 69.90, "KG", 25.5},
    {2, "Marmitex de frango", "Arroz, feijão, frango grelhado e salada", 21.90, "UN", 30},
    {2, "Feijoada por quilo", "Aos sábados", 59.90, "KG", 10},
    {3, "Refrigerante lata 350 ml", "Coca-Cola, Guaraná ou Soda", 6.00, "UN", 100},
    {3, "Suco de laranja natural", "Feito na hora", 18.00, "LT", 12.5},
    {3, "Chope", "Chope claro, servido por litro", 24.00, "LT", 40},
    {3, "Água mineral 500 ml", "Com ou sem gás", 4.00, "UN", 80},
    {4, "Açaí por quilo", "Com granola, banana e leite condensado", 49.90, "KG", 8.75},
    {4, "Pudim (fatia)", "Pudim de leite condensado", 9.50, "UN", 12},
    {4, "Torta de limão (fatia)", "Volta na próxima semana", 11.00, "UN", 0, false},
};

struct District {
    const char* name;
    double tax;
};
const std::vector<District> kDistricts = {{"Centro", 5.00},
                                          {"Jardim América", 7.50},
                                          {"Vila Nova", 0.00},
                                          {"Boa Vista", 6.00},
                                          {"Santa Luzia", 8.00}};

const std::vector<Customer> kCustomers = {
    {"Ana Paula Souza",
     {"11987651234", "11934567890"},
     {{"Rua das Flores, 45, apto 12", 0}, {"Av. Brasil, 1500", 1}}},
    {"Carlos Henrique Lima", {"11976543210"}, {{"Rua Sete de Setembro, 300", 2}}},
    {"Fernanda Oliveira",
     {"11912348765", "11998761234"},
     {{"Rua Ipiranga, 88, casa 2", 3}, {"Rua do Comércio, 10", 0}}},
    {"João Pedro Santos", {"11965432109"}, {{"Travessa São José, 7", 4}}},
    {"Mariana Costa", {"11955554444", "1133221100"}, {{"Rua XV de Novembro, 230", 0}}},
    {"Roberto Almeida", {"11944443333"}, {{"Rua Santa Rita, 512", 2}, {"Av. das Nações, 77, bloco B", 1}}},
};

// Every order status occurs today; the days before hold mostly delivered orders.
const std::vector<OrderPlan> kOrders = {
    {0, 0, "Pendente", "Entrega", "Pix", "Bot", {{1, 2}, {10, 2}}, "Sem cebola no X-Salada"},
    {0, 2, "Pendente", "Entrega", "Dinheiro", "Bot", {{4, 1}, {12, 1.5}}},
    {0, 1, "Em preparo", "Entrega", "Cartão de crédito", "Bot", {{7, 0.65}, {11, 1}}},
    {0, -1, "Em preparo", "Mesa", "Dinheiro", "Administrador", {{2, 1}, {12, 2}}},
    {0, 3, "Pronto", "Retirada", "Cartão de débito", "Administrador", {{5, 1}}},
    {0,
     4,
     "Saiu para entrega",
     "Entrega",
     "Dinheiro",
     "Bot",
     {{8, 2}, {13, 2}},
     "Interfone quebrado, ligar ao chegar"},
    {0, 5, "Entregue", "Entrega", "Pix", "Bot", {{6, 1}, {10, 3}}},
    {0, -1, "Entregue", "Retirada", "Cartão de débito", "Administrador", {{14, 0.5}}},
    {0, 0, "Cancelado", "Entrega", "Pix", "Administrador", {{3, 2}}},
    {0, 2, "Cancelado pelo cliente", "Retirada", "Dinheiro", "Bot", {{15, 3}}},
    {0, 5, "Pendente", "Entrega", "A prazo", "Administrador", {{9, 1.2}, {11, 2}}},
    {1, 1, "Entregue", "Entrega", "Dinheiro", "Bot", {{0, 3}, {10, 3}}},
    {1, 3, "Entregue", "Retirada", "Pix", "Bot", {{4, 1}, {5, 1}}},
    {1, -1, "Entregue", "Mesa", "Cartão de crédito", "Administrador", {{12, 3.5}, {2, 2}}},
    {1, 4, "Cancelado", "Entrega", "Dinheiro", "Bot", {{8, 1}}},
    {2, 0, "Entregue", "Entrega", "Cartão de crédito", "Bot", {{6, 2}, {13, 4}}},
    {2, 5, "Entregue", "Entrega", "A prazo", "Administrador", {{7, 1.1}}},
    {2, 2, "Impressao", "Entrega", "Pix", "Bot", {{1, 1}, {15, 2}}},
    {3, 1, "Entregue", "Retirada", "Dinheiro", "Bot", {{14, 0.75}}},
    {3, -1, "Entregue", "Mesa", "Pix", "Administrador", {{9, 0.8}, {10, 2}}},
    {4, 3, "Entregue", "Entrega", "Cartão de débito", "Bot", {{5, 2}, {11, 1.5}}},
    {5, 4, "Cancelado pelo cliente", "Entrega", "Pix", "Bot", {{0, 1}}},
    {5, 0, "Entregue", "Entrega", "Dinheiro", "Bot", {{2, 2}, {10, 2}}},
    {6, 2, "Entregue", "Retirada", "Cartão de crédito", "Administrador", {{4, 1}, {12, 1}}},
};

std::string money(double v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << v;
    return s.str();
}

std::string qty(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

double round2(double v) {
    return static_cast<double>(static_cast<long long>(v * 100 + (v >= 0 ? 0.5 : -0.5))) / 100;
}

// Local time stamps: the desk filters "today" by its own clock, which is this machine's.
std::string stamp(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

int insertRow(MYSQL* db, const std::string& sql) {
    execAll(db, sql);
    return static_cast<int>(mysql_insert_id(db));
}

}  // namespace

void addDemoRestaurant(MYSQL* db, int merchantId, int /*sbDistrictId*/, int consumidorId,
                       int consumidorPhoneId, int consumidorAddressId, int cashPaymentId,
                       int onAccountPaymentId) {
    const std::string m = std::to_string(merchantId);
    auto q = [db](const std::string& s) { return quoteText(db, s); };

    execAll(db, "UPDATE mt_merchant SET street = " + q("Rua das Palmeiras, 120") +
                    ", district = 'Centro', phone1 = '11987654321', "
                    "phone2 = '1133224455', msg_cupom = " +
                    q("Obrigado pela preferência! Volte sempre.") + ", opening_hours = " +
                    q("Terça a domingo, das 11h às 15h e das 18h às 23h") + " WHERE id = " + m);

    std::vector<std::pair<std::string, int>> payments = {{"Dinheiro", cashPaymentId},
                                                         {"A prazo", onAccountPaymentId}};
    int command = 3;
    for (const char* name : {"Pix", "Cartão de crédito", "Cartão de débito"}) {
        const int id = insertRow(
            db, "INSERT INTO mt_payment (id, command, name, taxa, active, merchant_id) VALUES (NULL, " +
                    std::to_string(command++) + ", " + q(name) + ", 0, 'Sim', " + m + ")");
        payments.emplace_back(name, id);
    }
    auto paymentId = [&](const std::string& name) {
        for (const auto& [n, id] : payments)
            if (n == name) return id;
        return cashPaymentId;
    };

    std::vector<int> categoryIds;
    for (size_t i = 0; i < std::size(kCategories); ++i)
        categoryIds.push_back(insertRow(
            db, "INSERT INTO mt_category (id, command, name, detail, active, merchant_id) VALUES (NULL, " +
                    std::to_string(i + 1) + ", " + q(kCategories[i]) + ", " + q(kCategoryDetails[i]) +
                    ", 'Sim', " + m + ")"));
    std::vector<int> productIds;
    for (size_t i = 0; i < kProducts.size(); ++i) {
        const auto& p = kProducts[i];
        productIds.push_back(insertRow(db,
                                       "INSERT INTO mt_product (id, command, name, detail, value, active, "
                                       "category_id, qtd, type_unit, merchant_id) VALUES (NULL, " +
                                           std::to_string(i + 1) + ", " + q(p.name) + ", " + q(p.detail) +
                                           ", " + money(p.price) + ", " + q(p.active ? "Sim" : "Não") + ", " +
                                           std::to_string(categoryIds[p.category]) + ", " + qty(p.stock) +
                                           ", " + q(p.unit) + ", " + m + ")"));
    }
    std::vector<int> districtIds;
    for (size_t i = 0; i < kDistricts.size(); ++i)
        districtIds.push_back(insertRow(
            db, "INSERT INTO mt_district (id, command, name, tax, active, merchant_id) VALUES (NULL, " +
                    std::to_string(i + 1) + ", " + q(kDistricts[i].name) + ", " + money(kDistricts[i].tax) +
                    ", 'Sim', " + m + ")"));

    struct Registered {
        int id, phoneId, addressId, district;
        std::string phone, address;
    };
    std::vector<Registered> customers;
    for (const auto& c : kCustomers) {
        Registered r{};
        r.id = insertRow(db, "INSERT INTO mt_client (id, name, obs, merchant_id) VALUES (NULL, " + q(c.name) +
                                 ", '', " + m + ")");
        for (size_t i = 0; i < c.phones.size(); ++i) {
            const int id = insertRow(
                db, "INSERT INTO mt_client_phone (id, client_id, phone, major) VALUES (NULL, " +
                        std::to_string(r.id) + ", " + q(c.phones[i]) + ", " + (i == 0 ? "'s'" : "'n'") + ")");
            if (i == 0) {
                r.phoneId = id;
                r.phone = c.phones[i];
            }
        }
        for (size_t i = 0; i < c.addresses.size(); ++i) {
            const auto& [text, district] = c.addresses[i];
            const int id = insertRow(
                db,
                "INSERT INTO mt_client_address (id, client_id, address, district_id, major) VALUES (NULL, " +
                    std::to_string(r.id) + ", " + q(text) + ", " + std::to_string(districtIds[district]) +
                    ", " + (i == 0 ? "'s'" : "'n'") + ")");
            if (i == 0) {
                r.addressId = id;
                r.address = text;
                r.district = district;
            }
        }
        customers.push_back(r);
    }

    // Today's orders spread over the hours already gone, the newest a few minutes ago.
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    const long sinceMidnight = today.tm_hour * 3600L + today.tm_min * 60L + today.tm_sec;
    int todayIndex = 0, todayCount = 0;
    for (const auto& o : kOrders) todayCount += o.day == 0;
    std::vector<int> perDay(7, 0);
    std::tm midnight = today;
    midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
    const std::time_t midnightT = std::mktime(&midnight);

    int billId = 0;
    for (const auto& o : kOrders) {
        std::time_t when;
        if (o.day == 0) {
            const long step = std::max(1L, std::min(25L * 60, sinceMidnight / (todayCount + 1)));
            when = now - step * (todayCount - todayIndex++);
        } else {
            std::tm d = midnight;
            d.tm_mday -= o.day;
            d.tm_hour = 11 + 2 * perDay[o.day]++;
            d.tm_min = 7 * (o.customer + 2);
            d.tm_isdst = -1;
            when = std::mktime(&d);
        }
        (void)midnightT;
        const std::string created = stamp(when);
        const std::string modified = stamp(when + 600);

        const bool walkIn = o.customer < 0;
        const int clientId = walkIn ? consumidorId : customers[o.customer].id;
        const int phoneId = walkIn ? consumidorPhoneId : customers[o.customer].phoneId;
        const std::string clientName = walkIn ? "Consumidor" : kCustomers[o.customer].name;
        const std::string phone = walkIn ? "S/T" : customers[o.customer].phone;
        const bool delivery = std::string(o.tipo) == "Entrega";
        const int addressId = walkIn ? consumidorAddressId : customers[o.customer].addressId;
        const std::string address = walkIn ? "S/L" : customers[o.customer].address;
        const std::string districtName = walkIn ? "S/B" : kDistricts[customers[o.customer].district].name;
        const double fee = delivery && !walkIn ? kDistricts[customers[o.customer].district].tax : 0.0;

        double subtotal = 0;
        for (const auto& [p, n] : o.items) subtotal += round2(kProducts[p].price * n);
        subtotal = round2(subtotal);
        const double total = round2(subtotal + fee);
        const bool cash = std::string(o.payment) == "Dinheiro";
        double paid = total;
        if (cash) paid = total <= 50 ? 50 : total <= 100 ? 100 : 200;
        const double change = round2(paid - total);

        const int orderId = insertRow(
            db,
            "INSERT INTO mt_order (id, merchant_id, client_id, payment_id, status, tipo_saida, date_created, "
            "last_modified, check_bot, "
            "input_type, desconto, acrescimo, pago, troco, subtotal, valor_total, qty_items, delivery_fee) "
            "VALUES (NULL, " +
                m + ", " + std::to_string(clientId) + ", " + std::to_string(paymentId(o.payment)) + ", " +
                q(o.status) + ", " + q(o.tipo) + ", '" + created + "', '" + modified + "', 'n', " +
                q(o.input) + ", 0, 0, " + money(paid) + ", " + money(change) + ", " + money(subtotal) + ", " +
                money(total) + ", " + std::to_string(o.items.size()) + ", " + money(fee) + ")");
        execAll(db,
                "INSERT INTO mt_delivery_info (id, client_id, client_address_id, client_phone_id, order_id, "
                "phone, address, "
                "district_name, obs, client_name, date_created, num_mesa) VALUES (NULL, " +
                    std::to_string(clientId) + ", " + std::to_string(delivery || walkIn ? addressId : 0) +
                    ", " + std::to_string(phoneId) + ", " + std::to_string(orderId) + ", " + q(phone) + ", " +
                    q(address) + ", " + q(districtName) + ", " + q(o.obs) + ", " + q(clientName) + ", '" +
                    created + "', " +
                    q(std::string(o.tipo) == "Mesa" ? "Mesa " + std::to_string(2 + orderId % 9) : "") + ")");
        std::string items;
        for (const auto& [p, n] : o.items) {
            if (!items.empty()) items += ", ";
            items += "(NULL, " + std::to_string(orderId) + ", '" + created + "', " +
                     std::to_string(productIds[p]) + ", " + q(kProducts[p].name) + ", " +
                     money(kProducts[p].price) + ", " + qty(n) + ", " +
                     money(round2(kProducts[p].price * n)) + ")";
        }
        execAll(db,
                "INSERT INTO mt_cart (id, order_id, date_created, product_id, descricao_produto, valor_unit, "
                "qtd, total) VALUES " +
                    items);

        // Orders on account go into the customer's open bill (Parts 4.3, 4.4).
        if (std::string(o.payment) == "A prazo") {
            if (!billId)
                billId = insertRow(db,
                                   "INSERT INTO mt_bill_receive (id, client_id, date_created, last_modified, "
                                   "status, merchant_id) "
                                   "VALUES (NULL, " +
                                       std::to_string(clientId) + ", '" + created + "', '" + created +
                                       "', 'Em aberto', " + m + ")");
            execAll(db, "INSERT INTO mt_list_bill_receive (id, order_id, bill_receive_id) VALUES (NULL, " +
                            std::to_string(orderId) + ", " + std::to_string(billId) + ")");
        }
    }
}

}  // namespace ovreta::server
