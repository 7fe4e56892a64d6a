// "nothing" for empty results and writes, with X-Insert-Id and X-Affected-Rows; UPT_PROD_QTY.
#include "HttpClient.h"
#include "TestServer.h"

#include <gtest/gtest.h>

using namespace ovreta::test;

namespace {

// gtest builds a new fixture for each test, so each test gets its own TestServer; sql posts one
// statement to that server's url and returns the whole reply (status, body, headers).
class WriteReplies : public ::testing::Test {
  protected:
    TestServer server;
    HttpClient http;
    HttpReply sql(const std::string& s) { return http.postSql(server.url(), s); }
};

TEST_F(WriteReplies, EmptyResultIsNothingWithoutCountHeaders) {
    // No mt_order row is expected to have id 12345, so this select returns zero rows.
    const HttpReply r = sql("SELECT * FROM mt_order WHERE id = 12345");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "nothing");
    // A read that finds nothing carries neither count header, while a write that touches nothing
    // still sends x-affected-rows "0".
    EXPECT_FALSE(r.hasHeader("x-insert-id"));
    EXPECT_FALSE(r.hasHeader("x-affected-rows"));
}

TEST_F(WriteReplies, InsertGivesNothingAndTheNewKey) {
    HttpReply r =
        sql("INSERT INTO mt_category (id, command, name, active, merchant_id) VALUES (NULL, 1, 'Lanches', "
            "'Sim', 1)");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "nothing");
    EXPECT_EQ(r.header("x-affected-rows"), "1");
    const std::string first = r.header("x-insert-id");
    // The reported key is compared with MAX(id) read straight from the database through
    // server.query, not over HTTP.
    EXPECT_EQ(first, server.query("SELECT MAX(id) AS id FROM mt_category").at(0).at("id").value());
    r = sql("INSERT INTO mt_category (id, name, merchant_id) VALUES (NULL, 'Pizzas', 1)");
    // The next insert must get exactly the following key: if the first reply said "7", this one
    // must say "8".
    EXPECT_EQ(std::stoi(r.header("x-insert-id")), std::stoi(first) + 1);
}

TEST_F(WriteReplies, MultiRowInsertCountsEveryRow) {
    const HttpReply r = sql(
        "INSERT INTO mt_cart (id, order_id, product_id, descricao_produto, valor_unit, qtd, total) VALUES "
        "(NULL, 1, 1, 'A', 1.5, 2, 3.0), (NULL, 1, 2, 'B', 2, 1, 2), (NULL, 1, 3, 'C', 10, 0.5, 5)");
    EXPECT_EQ(r.body, "nothing");
    // Three value tuples in one INSERT give an affected count of 3.
    EXPECT_EQ(r.header("x-affected-rows"), "3");
    EXPECT_NE(r.header("x-insert-id"), "0");  // the first row's key
}

TEST_F(WriteReplies, UpdateAndDeleteReportAffectedRows) {
    server.exec(
        "INSERT INTO mt_client_phone (client_id, phone, major) VALUES (5, '1', 's'), (5, '2', 's'), (5, '3', "
        "'n'), (6, '4', 's')");
    // Client 5 has three rows, but one already has major 'n', so only two really change.
    HttpReply r = sql("UPDATE mt_client_phone SET major = 'n' WHERE client_id = 5");
    EXPECT_EQ(r.body, "nothing");
    EXPECT_EQ(r.header("x-affected-rows"), "2");  // rows really changed
    // A statement that is not an insert reports "0" as its insert id.
    EXPECT_EQ(r.header("x-insert-id"), "0");
    r = sql("DELETE FROM mt_client_phone WHERE client_id = 5");
    EXPECT_EQ(r.body, "nothing");
    // The delete removes all three client 5 rows, whatever their major value.
    EXPECT_EQ(r.header("x-affected-rows"), "3");
    r = sql("DELETE FROM mt_client_phone WHERE client_id = 99");
    EXPECT_EQ(r.header("x-affected-rows"), "0");
}

TEST_F(WriteReplies, UptProdQtySubtractsAndAdds) {
    server.exec(
        "INSERT INTO mt_product (id, name, qtd, merchant_id) VALUES (10, 'Açaí', 5, 1), (11, 'Outro', 7, 1)");
    // '-' subtracts: 5 - 1.5 leaves 3.5. On failure the body is printed with the status.
    HttpReply r = sql("CALL UPT_PROD_QTY(10, 1.5, '-')");
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body, "nothing");
    EXPECT_EQ(r.header("x-affected-rows"), "1");
    EXPECT_EQ(server.query("SELECT qtd FROM mt_product WHERE id = 10").at(0).at("qtd").value(), "3.5");
    // A lowercase name and a trailing semicolon are accepted too; '+' adds 2 to 3.5, giving 5.5.
    r = sql("call upt_prod_qty(10, 2, '+');");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(server.query("SELECT qtd FROM mt_product WHERE id = 10").at(0).at("qtd").value(), "5.5");
    // Stock may go below zero; quoted ids work like the desk's.
    EXPECT_EQ(sql("CALL UPT_PROD_QTY('10', 6, '-')").status, 200);
    // 5.5 - 6 gives -0.5. Product 11 still at 7 shows that only the named row is touched.
    EXPECT_EQ(server.query("SELECT qtd FROM mt_product WHERE id = 10").at(0).at("qtd").value(), "-0.5");
    EXPECT_EQ(server.query("SELECT qtd FROM mt_product WHERE id = 11").at(0).at("qtd").value(), "7");
}

TEST_F(WriteReplies, AfterAnErrorTheConnectionServesTheNextStatement) {
    // An unknown table fails with 500; the select right after must still get its normal JSON
    // reply.
    EXPECT_EQ(sql("INSERT INTO nope VALUES (1)").status, 500);
    EXPECT_EQ(sql("SELECT 1 AS one").body, "[{\"one\":\"1\"}]");
}

// While the server is down the client fills error instead of a status; after restarting, the same
// url (so the same port) must answer again.
TEST_F(WriteReplies, ServerStoppedAndStartedAgainAnswersOnTheSameUrl) {
    const std::string url = server.url();
    server.stopServer();
    const HttpReply down = http.postSql(url, "SELECT 1 AS one");
    EXPECT_FALSE(down.error.empty());
    server.startServer();
    EXPECT_EQ(url, server.url());
    EXPECT_EQ(http.postSql(url, "SELECT 1 AS one").body, "[{\"one\":\"1\"}]");
}

}  // namespace
