// The confirmation: customer, order, delivery row, items, stock, and the temp rows.
#include "BotFixture.h"

namespace ovreta::test {
namespace {

// Loads only the catalogue. Each test walks its own order up to the confirmation prompt through
// order().
class Confirmacao : public BotFixture {
  protected:
    void SetUp() override {
        BotFixture::SetUp();
        catalogue();
    }
    // Two lines: 2 x X-Burger (40) and 1,5 Acai (60).
    void order(const std::string& saida, const std::vector<std::string>& deliverySteps,
               const std::vector<std::string>& paySteps = {"3", "sem cebola"}) {
        // The steps order 2 X-Burger (2 x 20 = 40) and 1,5 Acai (1,5 x 40 = 60), for a subtotal of
        // 100. saida picks the leave type: "1" is delivery, "2" pick-up and "3" eat-in.
        walkToPayment({"1", "1", "2", "2", "2", "1,5"}, saida);
        for (const auto& s : deliverySteps) say(s);
        // By default "3" picks Pix from the payment list and "sem cebola" is given as the remark.
        for (const auto& s : paySteps) say(s);
        // A failed ASSERT in a helper only returns from the helper, so the calling test keeps
        // running and its own checks fail as well.
        ASSERT_EQ(stage(), "menu_confirma_pedido");
    }
    // Builds the SQL by concatenation. A where of "1" matches every row, and table may carry a
    // join, as the refusal test does.
    int count(const std::string& table, const std::string& where = "1") {
        return std::stoi(value("SELECT COUNT(*) FROM " + table + " WHERE " + where));
    }
    Row orderRow() { return query("SELECT * FROM mt_order WHERE merchant_id = {m}").at(0); }
    Row deliveryRow() {
        return query(
                   "SELECT d.* FROM mt_delivery_info d JOIN mt_order o ON o.id = d.order_id WHERE "
                   "o.merchant_id = {m}")
            .at(0);
    }
    // Returned as text so that fractional stock compares as "3.5".
    std::string stock(int product) {
        return value("SELECT qtd FROM mt_product WHERE id = " + std::to_string(product));
    }
};

// Confirming for an unknown phone creates the customer, with the remark as obs, a main phone and a
// main "S/E" placeholder address. It then writes the order, delivery row and items, clears the
// temp rows and returns the stage to neutral.
TEST_F(Confirmacao, NewCustomerPickUp) {
    order("2", {});
    // Read before confirming, because confirmation deletes the temp order.
    const std::string tempId = value("SELECT id FROM mt_bot_order_temp WHERE merchant_id = {m}");
    EXPECT_EQ(say("1"), Texts{"CONFIRMADO"});
    EXPECT_EQ(stage(), "neutro");

    const auto client = query("SELECT * FROM mt_client WHERE merchant_id = {m} AND name = 'Maria'");
    ASSERT_EQ(client.size(), 1u);
    EXPECT_EQ(*client[0].at("obs"), "sem cebola");
    const std::string cid = *client[0].at("id");
    const auto phone = query("SELECT * FROM mt_client_phone WHERE client_id = " + cid);
    ASSERT_EQ(phone.size(), 1u);
    EXPECT_EQ(*phone[0].at("phone"), kPhone);
    EXPECT_EQ(*phone[0].at("major"), "s");
    const auto address = query("SELECT * FROM mt_client_address WHERE client_id = " + cid);
    ASSERT_EQ(address.size(), 1u);
    EXPECT_EQ(*address[0].at("address"), "S/E");
    EXPECT_EQ(*address[0].at("district_id"), std::to_string(dist[0]));  // lowest id other than "S/B"
    EXPECT_EQ(*address[0].at("major"), "s");

    ASSERT_EQ(count("mt_order", "merchant_id = " + std::to_string(m_merchant)), 1);
    Row o = orderRow();
    EXPECT_EQ(*o.at("client_id"), cid);
    EXPECT_EQ(*o.at("payment_id"), std::to_string(pay[2]));
    // "Pendente" when automatic printing is off; the next test shows "Impressao" when it is on.
    EXPECT_EQ(*o.at("status"), "Pendente");
    EXPECT_EQ(*o.at("tipo_saida"), "Retirada");
    EXPECT_EQ(*o.at("date_created"), "2024-03-07 12:30:15");
    EXPECT_EQ(*o.at("last_modified"), "2024-03-07 12:30:15");
    EXPECT_EQ(*o.at("check_bot"), "n");
    EXPECT_EQ(*o.at("input_type"), "Bot");
    EXPECT_EQ(*o.at("desconto"), "0.00");
    // Pix pays exactly the total of 100, so there is no change, and pick-up carries no fee.
    EXPECT_EQ(*o.at("pago"), "100.00");
    EXPECT_EQ(*o.at("troco"), "0.00");
    EXPECT_EQ(*o.at("subtotal"), "100.00");
    EXPECT_EQ(*o.at("valor_total"), "100.00");
    EXPECT_EQ(*o.at("qty_items"), "2");  // lines, not 3,5 units
    EXPECT_EQ(*o.at("delivery_fee"), "0.00");

    Row d = deliveryRow();
    EXPECT_EQ(*d.at("client_id"), cid);
    EXPECT_EQ(*d.at("client_address_id"), *address[0].at("id"));
    EXPECT_EQ(*d.at("client_phone_id"), *phone[0].at("id"));
    EXPECT_EQ(*d.at("phone"), kPhone);
    EXPECT_EQ(*d.at("obs"), "sem cebola");
    EXPECT_EQ(*d.at("client_name"), "Maria");
    // The table number stays empty for pick-up.
    EXPECT_EQ(*d.at("num_mesa"), "");

    const auto items = query("SELECT * FROM mt_cart WHERE order_id = " + *o.at("id") + " ORDER BY id");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(*items[0].at("product_id"), std::to_string(prod[0]));
    EXPECT_EQ(*items[0].at("descricao_produto"), "X-Burger");
    EXPECT_EQ(*items[0].at("valor_unit"), "20.00");
    EXPECT_EQ(*items[0].at("qtd"), "2");
    EXPECT_EQ(*items[0].at("total"), "40.00");
    // The Acai line: 1,5 x 40 = 60.
    EXPECT_EQ(*items[1].at("qtd"), "1.5");
    EXPECT_EQ(*items[1].at("total"), "60.00");

    // Both temp tables are emptied for this order once it becomes real.
    EXPECT_EQ(count("mt_bot_order_temp", "merchant_id = " + std::to_string(m_merchant)), 0);
    EXPECT_EQ(count("mt_bot_cart_temp", "order_id = " + tempId), 0);
    EXPECT_EQ(stock(prod[0]), "10");  // count_stock "n"
    // The next message starts over.
    EXPECT_EQ(say("oi"), (Texts{"OiMaria, tudo bem? @Cantina Teste", "MENU"}));
}

// Delivery to Centro adds a fee of 5, so 100 + 5 = 105, and paying 110 in cash gives 5 of change.
// With count_stock on, X-Burger goes 10 - 2 = 8 and Acai 5 - 1,5 = 3.5. Automatic printing sets
// the status to "Impressao".
TEST_F(Confirmacao, NewCustomerDeliveryWithStockAndAutomaticPrinting) {
    setSetting("count_stock", "s");
    setSetting("impressao_automatica", "s");
    // The delivery steps pick district "1" and type the address; the payment steps are cash, 110,
    // and "n" for no remark, which leaves obs empty.
    order("1", {"1", "Rua A, 10"}, {"1", "110", "n"});
    EXPECT_EQ(say("1"), Texts{"CONFIRMADO"});
    Row o = orderRow();
    EXPECT_EQ(*o.at("status"), "Impressao");
    EXPECT_EQ(*o.at("tipo_saida"), "Entrega");
    EXPECT_EQ(*o.at("delivery_fee"), "5.00");
    EXPECT_EQ(*o.at("valor_total"), "105.00");
    EXPECT_EQ(*o.at("pago"), "110.00");
    EXPECT_EQ(*o.at("troco"), "5.00");
    const auto address = query(
        "SELECT a.* FROM mt_client_address a JOIN mt_client c ON c.id = a.client_id WHERE c.merchant_id = "
        "{m} AND c.name = 'Maria'");
    ASSERT_EQ(address.size(), 1u);
    EXPECT_EQ(*address[0].at("address"), "Rua A, 10");
    EXPECT_EQ(*address[0].at("district_id"), std::to_string(dist[0]));
    EXPECT_EQ(*address[0].at("major"), "s");
    Row d = deliveryRow();
    EXPECT_EQ(*d.at("client_address_id"), *address[0].at("id"));
    EXPECT_EQ(*d.at("address"), "Rua A, 10");
    EXPECT_EQ(*d.at("district_name"), "Centro");
    EXPECT_EQ(*d.at("obs"), "");
    EXPECT_EQ(stock(prod[0]), "8");
    EXPECT_EQ(stock(prod[4]), "3.5");
}

// The registered customer gets a second phone that becomes the only main one, so the chat's phone
// starts out as not main. It also gets two addresses: A in the first district (not main) and B in
// the second (main).
class Registered : public Confirmacao {
  protected:
    void SetUp() override {
        Confirmacao::SetUp();
        client = registerCustomer("Maria");
        otherPhone = insert("INSERT INTO mt_client_phone (client_id, phone, major) VALUES (" +
                            std::to_string(client) + ", '11911112222', 's')");
        // Demotes every phone of the client except the one just added.
        exec("UPDATE mt_client_phone SET major = 'n' WHERE client_id = " + std::to_string(client) +
             " AND id <> " + std::to_string(otherPhone));
        addrA = insert("INSERT INTO mt_client_address (client_id, address, district_id, major) VALUES (" +
                       std::to_string(client) + ", 'Rua A, 1', " + std::to_string(dist[0]) + ", 'n')");
        addrB = insert("INSERT INTO mt_client_address (client_id, address, district_id, major) VALUES (" +
                       std::to_string(client) + ", 'Rua B, 2', " + std::to_string(dist[1]) + ", 's')");
    }
    std::string major(const std::string& table, int id) {
        return value("SELECT major FROM " + table + " WHERE id = " + std::to_string(id));
    }
    int addresses() { return count("mt_client_address", "client_id = " + std::to_string(client)); }
    std::string chatPhoneId() {
        return value("SELECT id FROM mt_client_phone WHERE client_id = " + std::to_string(client) +
                     " AND phone = '" + kPhone + "'");
    }
    int client = 0, otherPhone = 0, addrA = 0, addrB = 0;
};

// Registered addresses are listed main-first, so "2" picks Rua A. Confirming makes A and the
// chat's phone main and demotes B and the other phone, without creating a second client.
TEST_F(Registered, ChosenRegisteredAddressBecomesMain) {
    order("1", {"2"});
    EXPECT_EQ(say("1"), Texts{"CONFIRMADO"});
    EXPECT_EQ(addresses(), 2);
    EXPECT_EQ(major("mt_client_address", addrA), "s");
    EXPECT_EQ(major("mt_client_address", addrB), "n");
    EXPECT_EQ(value("SELECT major FROM mt_client_phone WHERE id = " + chatPhoneId()), "s");
    EXPECT_EQ(major("mt_client_phone", otherPhone), "n");
    Row d = deliveryRow();
    EXPECT_EQ(*d.at("client_address_id"), std::to_string(addrA));
    EXPECT_EQ(*d.at("client_phone_id"), chatPhoneId());
    EXPECT_EQ(*d.at("client_name"), "Maria");
    EXPECT_EQ(*orderRow().at("client_id"), std::to_string(client));
    EXPECT_EQ(count("mt_client", "merchant_id = " + std::to_string(m_merchant) + " AND name = 'Maria'"), 1);
}

// Delivery option "3" types a new address: the district comes first, then the text. The first case
// adds Rua C (2 + 1 = 3 addresses). The second matches the existing Rua B in district 2, so the
// count stays 3. Whichever address is used becomes the only main one.
TEST_F(Registered, TypedAddressIsAddedOrFound) {
    struct Case {
        std::string district, address;
        int addressesAfter;
    };
    // A new text is inserted and made main; the same text and district as a registered one
    // reuses it.
    const std::vector<Case> cases = {{"1", "Rua C, 3", 3}, {"2", "Rua B, 2", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Ends any previous conversation so each case builds a fresh order.
        say("cancelar");
        order("1", {"3", c.district, c.address});
        EXPECT_EQ(say("1"), Texts{"CONFIRMADO"});
        EXPECT_EQ(addresses(), c.addressesAfter);
        const std::string id =
            value("SELECT id FROM mt_client_address WHERE client_id = " + std::to_string(client) +
                  " AND address = '" + c.address + "'");
        EXPECT_EQ(value("SELECT major FROM mt_client_address WHERE id = " + id), "s");
        EXPECT_EQ(count("mt_client_address", "client_id = " + std::to_string(client) + " AND major = 's'"),
                  1);
        EXPECT_EQ(value("SELECT d.client_address_id FROM mt_delivery_info d JOIN mt_order o ON o.id = "
                        "d.order_id WHERE "
                        "o.merchant_id = {m} ORDER BY d.id DESC LIMIT 1"),
                  id);
    }
}

// Eat-in writes address id 0 on the delivery row and leaves the address main flags as they were.
// The chat's phone still becomes main.
TEST_F(Registered, TableOrderKeepsTheMainAddress) {
    order("3", {});
    EXPECT_EQ(say("1"), Texts{"CONFIRMADO"});
    EXPECT_EQ(*deliveryRow().at("client_address_id"), "0");
    EXPECT_EQ(*orderRow().at("tipo_saida"), "Mesa");
    EXPECT_EQ(major("mt_client_address", addrB), "s");
    EXPECT_EQ(major("mt_client_address", addrA), "n");
    EXPECT_EQ(value("SELECT major FROM mt_client_phone WHERE id = " + chatPhoneId()), "s");
    EXPECT_EQ(major("mt_client_phone", otherPhone), "n");
    EXPECT_EQ(addresses(), 2);
}

// "2" at the summary discards the temp order and never writes a real one.
TEST_F(Confirmacao, CancelInTheSummaryDropsTheOrder) {
    order("2", {});
    EXPECT_EQ(say("2"), Texts{"CANCELADO"});
    EXPECT_EQ(stage(), "neutro");
    EXPECT_EQ(count("mt_bot_order_temp", "merchant_id = " + std::to_string(m_merchant)), 0);
    EXPECT_EQ(count("mt_order", "merchant_id = " + std::to_string(m_merchant)), 0);
}

// A trigger refuses every mt_cart insert, so the confirmation fails after the order and delivery
// rows would have been written. Nothing of it remains: no order, no delivery row, unchanged stock,
// intact temp rows and the same stage. Once the trigger is dropped, the same "1" succeeds.
TEST_F(Confirmacao, RefusedStatementHalfWayLeavesNoPartialOrder) {
    setSetting("count_stock", "s");
    order("2", {});
    server().exec(
        "CREATE TRIGGER bot_test_refuse_cart BEFORE INSERT ON mt_cart FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by test'");
    // Its destructor drops the trigger when the test leaves scope, even after an early ASSERT
    // return, so later tests never inherit it. IF EXISTS covers the normal path, where the trigger
    // was already dropped explicitly.
    struct DropTrigger {
        ~DropTrigger() { BotFixture::server().exec("DROP TRIGGER IF EXISTS bot_test_refuse_cart"); }
    } drop;

    EXPECT_EQ(say("1"), Texts{});
    EXPECT_EQ(lastOutcome().kind, bot::BotOutcome::Kind::Failed);
    const std::string m = std::to_string(m_merchant);
    EXPECT_EQ(count("mt_order", "merchant_id = " + m), 0);
    // With no order left, delivery rows are reached through the client's merchant instead of
    // through an order.
    EXPECT_EQ(count("mt_delivery_info d JOIN mt_client c ON c.id = d.client_id", "c.merchant_id = " + m), 0);
    EXPECT_EQ(stock(prod[0]), "10");
    EXPECT_EQ(stock(prod[4]), "5");
    EXPECT_EQ(count("mt_bot_order_temp", "merchant_id = " + m), 1);
    EXPECT_EQ(
        count("mt_bot_cart_temp c JOIN mt_bot_order_temp o ON o.id = c.order_id", "o.merchant_id = " + m), 2);
    EXPECT_EQ(stage(), "menu_confirma_pedido");

    server().exec("DROP TRIGGER bot_test_refuse_cart");
    EXPECT_EQ(say("1"), Texts{"CONFIRMADO"});
    EXPECT_EQ(count("mt_order", "merchant_id = " + m), 1);
    EXPECT_EQ(count("mt_cart", "order_id = " + *orderRow().at("id")), 2);
    EXPECT_EQ(count("mt_delivery_info", "order_id = " + *orderRow().at("id")), 1);
    EXPECT_EQ(stock(prod[0]), "8");
    EXPECT_EQ(stock(prod[4]), "3.5");
    EXPECT_EQ(count("mt_bot_order_temp", "merchant_id = " + m), 0);
    EXPECT_EQ(stage(), "neutro");
}

}  // namespace
}  // namespace ovreta::test
