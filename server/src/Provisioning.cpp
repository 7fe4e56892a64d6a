/*
 * Creates a new merchant's starting rows in one transaction on the given connection.
 * provisionMerchant validates the spec, then checks the id with a locking read. It inserts the
 * merchant, its settings, the default bot texts and an administrator holding every right in
 * kRights. It also inserts the reserved district, the walk-in customer with its phone and address,
 * and two payment methods. The new row ids go to addDemoRestaurant when demo is set. Any exception
 * rolls back the transaction and is rethrown.
 */
#include "Provisioning.h"

#include "Crypto.h"
#include "Database.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace ovreta::server {

// Demo restaurant: DemoData.cpp.
void addDemoRestaurant(MYSQL* db, int merchantId, int sbDistrictId, int consumidorId, int consumidorPhoneId,
                       int consumidorAddressId, int cashPaymentId, int onAccountPaymentId);

namespace {

// Each name is a column of mt_operator. The administrator gets 's' in every one, so a new right
// here needs a matching column.
const char* const kRights[27] = {"client_view",   "client_insert",      "client_update",   "client_delete",
                                 "district_view", "district_insert",    "district_update", "district_delete",
                                 "category_view", "category_insert",    "category_update", "category_delete",
                                 "product_view",  "product_insert",     "product_update",  "product_delete",
                                 "payment_view",  "payment_insert",     "payment_update",  "payment_delete",
                                 "report_sale",   "report_best_seller", "report_revenues", "bill_view",
                                 "bill_receive",  "bill_detail",        "bill_print"};

// Returns the auto-increment id of the row just inserted on this connection, narrowed to int.
int insert(MYSQL* db, const std::string& sql) {
    execAll(db, sql);
    return static_cast<int>(mysql_insert_id(db));
}

}  // namespace

void provisionMerchant(MYSQL* db, const MerchantSpec& spec) {
    // Validation runs before the transaction starts, so bad input writes nothing.
    if (spec.id <= 0) throw std::invalid_argument("the merchant id must be positive");
    if (spec.name.empty()) throw std::invalid_argument("the merchant name must not be empty");
    if (spec.adminUser.empty())
        throw std::invalid_argument("the administrator's user name must not be empty");
    if (spec.adminPassword.empty())
        throw std::invalid_argument("the administrator's password must not be empty");
    const std::string m = std::to_string(spec.id);
    // Every text value goes through quoteText; m needs no quoting because it comes from to_string.
    auto q = [db](const std::string& s) { return quoteText(db, s); };

    execAll(db, "START TRANSACTION");
    try {
        // The locking read runs inside the transaction, and a duplicate id throws before any
        // insert.
        if (!queryRows(db, "SELECT id FROM mt_merchant WHERE id = " + m + " FOR UPDATE").empty())
            throw std::runtime_error("merchant " + m + " exists already");

        execAll(db,
                "INSERT INTO mt_merchant (id, name, street, district, phone1, phone2, msg_cupom, "
                "opening_hours, services) VALUES (" +
                    m + ", " + q(spec.name) + ", '', '', '', '', " +
                    q("Obrigado pela preferência! Volte sempre.") + ", " +
                    q("Horário de funcionamento ainda não informado.") + ", 'entrega, retirada, consumo')");

        execAll(db,
                "INSERT INTO mt_settings (id, merchant_id, pre_visualizar_impressao, version, bot_power, "
                "bot_list_command, "
                "block_negative_stock, count_stock, impressao_automatica) VALUES (NULL, " +
                    m + ", 'n', '', 's', 'n', 'n', 'n', 'n')");

        // The column list and the value list grow in step, so the nth column receives the nth
        // text. Two entries give "merchant_id, a, b" and "7, 'x', 'y'" for merchant 7.
        std::string cols = "merchant_id", vals = m;
        for (const auto& t : kDefaultBotTexts) {
            cols += std::string(", ") + t.column;
            vals += ", " + q(t.text);
        }
        execAll(db, "INSERT INTO mt_bot_message_default (" + cols + ") VALUES (" + vals + ")");

        // Both strings start with ", " so they splice directly after the level column and its
        // value.
        std::string rightCols, rightVals;
        for (const char* r : kRights) {
            rightCols += std::string(", ") + r;
            rightVals += ", 's'";
        }
        // The password is stored as md5Hex of the plain text, never as the plain text itself.
        execAll(db, "INSERT INTO mt_operator (id, name, user, password, level" + rightCols +
                        ", merchant_id) VALUES (NULL, " + q("Administrador") + ", " + q(spec.adminUser) +
                        ", " + q(md5Hex(spec.adminPassword)) + ", 'Administrador'" + rightVals + ", " + m +
                        ")");

        // Reserved rows: the placeholder district and the walk-in customer. Both main
        // flags are "s" so the walk-in customer's orders show on the board's join.
        const int sb = insert(db,
                              "INSERT INTO mt_district (id, command, name, tax, active, merchant_id) VALUES "
                              "(NULL, 0, 'S/B', 0, 'Sim', " +
                                  m + ")");
        // Each new id feeds the next insert: phone and address point to this customer, and the
        // address points to the S/B district.
        const int consumidor =
            insert(db, "INSERT INTO mt_client (id, name, obs, merchant_id) VALUES (NULL, 'Consumidor', '', " +
                           m + ")");
        const int phone =
            insert(db, "INSERT INTO mt_client_phone (id, client_id, phone, major) VALUES (NULL, " +
                           std::to_string(consumidor) + ", 'S/T', 's')");
        const int address = insert(
            db, "INSERT INTO mt_client_address (id, client_id, address, district_id, major) VALUES (NULL, " +
                    std::to_string(consumidor) + ", 'S/L', " + std::to_string(sb) + ", 's')");

        // Built-in payment methods: in a fresh database the first merchant gets keys 1 and 2.
        const int cash = insert(db,
                                "INSERT INTO mt_payment (id, command, name, taxa, active, merchant_id) "
                                "VALUES (NULL, 1, 'Dinheiro', 0, 'Sim', " +
                                    m + ")");
        // The command numbers 1 and 2 are fixed per merchant, while the ids come from
        // auto-increment across all merchants.
        const int onAccount = insert(db,
                                     "INSERT INTO mt_payment (id, command, name, taxa, active, merchant_id) "
                                     "VALUES (NULL, 2, 'A prazo', 0, 'Sim', " +
                                         m + ")");

        // Demo rows share the transaction, so a demo failure also undoes the merchant.
        if (spec.demo) addDemoRestaurant(db, spec.id, sb, consumidor, phone, address, cash, onAccount);
        execAll(db, "COMMIT");
    } catch (...) {
        try {
            // A failed rollback is swallowed so the original exception is the one rethrown.
            execAll(db, "ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

}  // namespace ovreta::server
