// The session settings and the statement shapes the desk and the bot send, through the endpoint.
#include "HttpClient.h"
#include "MiniJson.h"
#include "OrderListSql.h"
#include "TestServer.h"

#include <gtest/gtest.h>

using namespace ovreta::test;

namespace {

// A fresh server and client are built for each test. body() posts a statement and returns the raw
// reply. one() returns a single column of the first row, or "nothing" when the statement produced
// no result set.
class Dialect : public ::testing::Test {
  protected:
    TestServer server;
    HttpClient http;

    // A status other than 200 is recorded as a failure but does not stop the test. The body is
    // still returned, so a later parse of it may throw.
    std::string body(const std::string& sql) {
        const HttpReply r = http.postSql(server.url(), sql);
        EXPECT_EQ(r.status, 200) << sql << "\n" << r.body;
        return r.body;
    }
    std::string one(const std::string& sql, const std::string& column) {
        const std::string b = body(sql);
        // "nothing" is passed through so the caller can compare it. Without this check,
        // items.at(0) would throw on a reply that is not a row array.
        if (b == "nothing") return "nothing";
        return parseJson(b).items.at(0)[column].text;
    }
};

// Comparisons with = and LIKE ignore letter case, and BINARY makes them byte-exact. 'ana'
// therefore finds the stored 'Ana' without BINARY, but with BINARY only 'Ana' matches.
TEST_F(Dialect, LikeAndEqualsIgnoreLetterCaseButBinaryDoesNot) {
    server.exec(
        "INSERT INTO mt_operator (name, user, password, merchant_id) VALUES ('Ana', 'Ana', 'abc', 1)");
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM mt_operator WHERE user LIKE 'ana'", "n"), "1");
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM mt_operator WHERE user = 'ANA'", "n"), "1");
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM mt_operator WHERE BINARY user LIKE 'ana' AND BINARY password "
                  "LIKE 'abc'",
                  "n"),
              "0");
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM mt_operator WHERE BINARY user LIKE 'Ana' AND BINARY password "
                  "LIKE 'abc'",
                  "n"),
              "1");
    // A constant LIKE follows the same case-insensitive rule and yields 1.
    EXPECT_EQ(one("SELECT 'pendente' LIKE '%PENDENTE%' AS m", "m"), "1");
}

TEST_F(Dialect, BackslashEscapesWorkAndLikeEscapesAreLiteral) {
    // The literal rule doubles backslashes, so NO_BACKSLASH_ESCAPES must be off.
    EXPECT_EQ(one("SELECT 'a\\\\b''c' AS t", "t"), "a\\b'c");
    server.exec("INSERT INTO mt_operator (user, merchant_id) VALUES ('a_b', 1), ('axb', 1)");
    // The server receives 'a\_b'. The escaped underscore matches only a literal '_', so 'a_b'
    // matches and 'axb' does not, giving 1.
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM mt_operator WHERE user LIKE 'a\\_b'", "n"), "1");
}

// The server must accept descricao_produto in the select list without aggregating it. ORDER BY 4
// DESC sorts on total: product 1 sums 10 + 20 = 30 and product 2 sums 5, so row 0 is 'A' with qtd
// 1 + 2 = 3.
TEST_F(Dialect, GroupByOneColumnWithOthersUnaggregated) {
    server.exec(
        "INSERT INTO mt_cart (order_id, product_id, descricao_produto, qtd, total) VALUES (1, 1, 'A', 1, "
        "10), (2, 1, 'A', 2, 20), "
        "(3, 2, 'B', 1, 5)");
    const JsonValue v = parseJson(
        body("SELECT product_id, descricao_produto, SUM(qtd) AS qtd, SUM(total) AS total FROM mt_cart "
             "GROUP BY product_id ORDER BY 4 DESC"));
    ASSERT_EQ(v.items.size(), 2u);
    EXPECT_EQ(v.items[0]["descricao_produto"].text, "A");
    EXPECT_EQ(v.items[0]["qtd"].text, "3");
    EXPECT_EQ(v.items[0]["total"].text, "30.00");
}

// The subquery skips 'S/B' (id 5), orders the remaining ids 6 and 9, and takes the first one, 6.
TEST_F(Dialect, InsertWithScalarSubqueryOrderByLimitInValues) {
    server.exec(
        "INSERT INTO mt_district (id, name, merchant_id) VALUES (5, 'S/B', 1), (6, 'Centro', 1), (9, 'Vila', "
        "1)");
    body(
        "INSERT INTO mt_client_address (id, client_id, address, district_id, major) VALUES (NULL, 3, 'S/E', "
        "(SELECT id FROM mt_district WHERE merchant_id = 1 AND name NOT LIKE 'S/B' ORDER BY id LIMIT 1), "
        "'s')");
    EXPECT_EQ(server.query("SELECT district_id FROM mt_client_address").at(0).at("district_id").value(), "6");
}

// Client 2 has exactly one open bill, id 4, so the subquery yields one scalar value inside VALUES.
TEST_F(Dialect, InsertWithSubqueryOnTheOpenBill) {
    server.exec(
        "INSERT INTO mt_bill_receive (id, client_id, status, merchant_id) VALUES (4, 2, 'Em aberto', 1)");
    body(
        "INSERT INTO mt_list_bill_receive (id, order_id, bill_receive_id) VALUES (NULL, 77, (SELECT id FROM "
        "mt_bill_receive "
        "WHERE client_id = 2 AND status LIKE 'Em aberto' AND merchant_id = 1))");
    EXPECT_EQ(
        server.query("SELECT bill_receive_id FROM mt_list_bill_receive").at(0).at("bill_receive_id").value(),
        "4");
}

// The subqueries refer to pp_id, which is a select-list alias. The 'Cancelado' order is excluded
// even though NOT LIKE 'CANCELADO%' differs from it in case. Sorting by name puts 'Dinheiro' first
// with 1 order worth 10.00, then 'Pix' with 7.50.
TEST_F(Dialect, CorrelatedSubqueriesReferToEarlierAliases) {
    server.exec("INSERT INTO mt_payment (id, name, merchant_id) VALUES (1, 'Dinheiro', 1), (2, 'Pix', 1)");
    server.exec(
        "INSERT INTO mt_order (merchant_id, payment_id, status, valor_total, date_created) VALUES "
        "(1, 1, 'Entregue', 10, '2024-05-01 10:00:00'), (1, 1, 'Cancelado', 99, '2024-05-01 11:00:00'), "
        "(1, 2, 'Entregue', 7.5, '2024-05-01 12:00:00')");
    const JsonValue v =
        parseJson(body("SELECT DISTINCT pp.id AS pp_id, pp.name AS payment_name, "
                       "(SELECT COUNT(*) FROM mt_order o WHERE o.payment_id = pp_id AND o.status NOT LIKE "
                       "'CANCELADO%' AND o.date_created BETWEEN "
                       "'2024-05-01 00:00:00' AND '2024-05-01 23:59:59') AS qtd_pedidos, "
                       "(SELECT SUM(valor_total) FROM mt_order o WHERE o.payment_id = pp_id AND o.status NOT "
                       "LIKE 'CANCELADO%') AS valor_total "
                       "FROM mt_payment pp WHERE pp.merchant_id = 1 ORDER BY 2 ASC"));
    ASSERT_EQ(v.items.size(), 2u);
    EXPECT_EQ(v.items[0]["payment_name"].text, "Dinheiro");
    EXPECT_EQ(v.items[0]["qtd_pedidos"].text, "1");
    EXPECT_EQ(v.items[0]["valor_total"].text, "10.00");
    EXPECT_EQ(v.items[1]["valor_total"].text, "7.50");
}

// LIKE on a datetime matches its text form, so only the 05-02 row matches. Twelve hours before
// 05-02 10:00 is 05-01 22:00, which both rows follow, giving 2. Two hours before is 08:00, which
// only the 09:00 row follows, giving 1.
TEST_F(Dialect, DateTimeLiteralsLikeAndDateSub) {
    server.exec(
        "INSERT INTO mt_order (merchant_id, date_created) VALUES (1, '2024-05-01 23:00:00'), (1, '2024-05-02 "
        "09:00:00')");
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM mt_order WHERE date_created LIKE '2024-05-02%'", "n"), "1");
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM mt_order WHERE date_created >= DATE_SUB('2024-05-02 10:00:00', "
                  "INTERVAL 12 HOUR)",
                  "n"),
              "2");
    EXPECT_EQ(one("SELECT COUNT(*) AS n FROM mt_order WHERE date_created >= DATE_SUB('2024-05-02 10:00:00', "
                  "INTERVAL 2 HOUR)",
                  "n"),
              "1");
    EXPECT_EQ(one("SELECT DATE_SUB('2024-05-02 10:00:00', INTERVAL 24 HOUR) AS d", "d"),
              "2024-05-01 10:00:00");
}

// Integer columns are written and compared with quoted numbers such as '1' and '2'. The new key is
// read back with MAX(id) and then used both quoted and bare.
TEST_F(Dialect, IntegerColumnsAgainstQuotedNumbersAndMaxIdReadBack) {
    body("INSERT INTO mt_client (id, name, obs, merchant_id) VALUES (NULL, 'Zé', '', '1')");
    const std::string id =
        one("SELECT MAX(id) AS id FROM mt_client WHERE merchant_id = 1 AND name = 'Zé'", "id");
    EXPECT_EQ(one("SELECT name FROM mt_client WHERE id = '" + id + "'", "name"), "Zé");
    body("UPDATE mt_client SET merchant_id = '2' WHERE id = '" + id + "'");
    EXPECT_EQ(one("SELECT merchant_id FROM mt_client WHERE id = " + id, "merchant_id"), "2");
}

// Each insert only has to return status 200, which body() checks. Every free-text column holds
// 65,536 'x' characters at once.
TEST_F(Dialect, NoOrderInsertFailsOnLengthOfWhatACustomerTypes) {
    // A WhatsApp message at its limit (65,536 characters) in every free-text column at once.
    const std::string t(65536, 'x');
    body(
        "INSERT INTO mt_bot_interaction (id, message_id, merchant_id, number_whatsapp, stage, name, address) "
        "VALUES (NULL, '" +
        t + "', 1, '5511999998888@c.us', 'neutro', '" + t + "', '" + t + "')");
    body(
        "INSERT INTO mt_bot_order_temp (id, number_whatsapp, merchant_id, remark) VALUES (NULL, '5511@c.us', "
        "1, '" +
        t + "')");
    body("INSERT INTO mt_client (id, name, obs, merchant_id) VALUES (NULL, '" + t + "', '" + t + "', 1)");
    body("INSERT INTO mt_client_address (id, client_id, address, district_id, major) VALUES (NULL, 1, '" + t +
         "', 0, 's')");
    body(
        "INSERT INTO mt_delivery_info (id, client_id, order_id, phone, address, district_name, obs, "
        "client_name, num_mesa) "
        "VALUES (NULL, 1, 1, '11999998888', '" +
        t + "', 'Centro', '" + t + "', '" + t + "', '')");
    // The same length in 4-byte characters (256 KiB of UTF-8) still fits a column.
    std::string emoji;
    for (int i = 0; i < 65536; ++i) emoji += "😀";
    body("INSERT INTO mt_client (id, name, obs, merchant_id) VALUES (NULL, 'Zé', '" + emoji + "', 1)");
    // CHAR_LENGTH counts characters, not bytes, so it should give 65536. ORDER BY id DESC LIMIT 1
    // takes the highest id, which is the row this insert is expected to have added.
    EXPECT_EQ(one("SELECT CHAR_LENGTH(obs) AS n FROM mt_client ORDER BY id DESC LIMIT 1", "n"), "65536");
}

TEST_F(Dialect, OrderListJoinOfThePartOnDemoData) {
    server.addMerchant(1, "Ovreta Demo", "admin", "x", true);
    // The order-list statement is built from the server's own current date, so it matches the demo
    // data created for today.
    const std::string today = server.query("SELECT CURDATE() AS d").at(0).at("d").value();
    const std::string sql = ovreta::test::OrderListSql(today);
    const JsonValue v = parseJson(body(sql));
    ASSERT_GE(v.items.size(), 8u);
    // previous starts at 1 << 30 (1073741824) so that the first id passes. Each later id must be
    // strictly smaller, which checks that the ids come back in strictly descending order.
    int previous = 1 << 30;
    for (const auto& row : v.items) {
        // The statement selects client_id twice, and a repeated label collapses to one member,
        // which gives 29.
        EXPECT_EQ(row.members.size(), 29u);  // client_id once
        const int id = std::stoi(row["id"].text);
        EXPECT_LT(id, previous);
        previous = id;
        for (const auto& [name, value] : row.members) EXPECT_TRUE(value.isString() || value.isNull()) << name;
    }
}

}  // namespace
