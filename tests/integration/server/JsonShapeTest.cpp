// The reply shape as the desk reads it: an array of objects in server order, every
// value a JSON string or null, members named by the labels.
#include "HttpClient.h"
#include "MiniJson.h"
#include "TestServer.h"

#include <gtest/gtest.h>

using namespace ovreta::test;

namespace {

// rows() posts a statement and checks that the reply has status 200, is a result set rather than
// "nothing", and has a JSON content type, then parses it.
class JsonShape : public ::testing::Test {
  protected:
    TestServer server;
    HttpClient http;

    // The checks record failures but do not stop the test, so parsing still runs on a bad reply
    // and may throw.
    JsonValue rows(const std::string& sql) {
        const HttpReply r = http.postSql(server.url(), sql);
        EXPECT_EQ(r.status, 200) << r.body << r.error;
        EXPECT_NE(r.body, "nothing");
        EXPECT_NE(r.header("content-type").find("application/json"), std::string::npos);
        return parseJson(r.body);
    }
};

// Every value, including numbers and the comparison 1=1, must arrive as a string or null. The
// comparison reads "1".
TEST_F(JsonShape, ValuesAreStringsOrNullNeverBareNumbers) {
    const JsonValue v = rows("SELECT 'texto' AS t, NULL AS n, 42 AS i, -7 AS neg, 2.5 AS d, 1=1 AS b");
    ASSERT_EQ(v.type, JsonValue::Type::Array);
    ASSERT_EQ(v.items.size(), 1u);
    const JsonValue& row = v.items[0];
    for (const auto& [name, value] : row.members) EXPECT_TRUE(value.isString() || value.isNull()) << name;
    EXPECT_EQ(row["t"].text, "texto");
    EXPECT_TRUE(row["n"].isNull());
    EXPECT_EQ(row["i"].text, "42");
    EXPECT_EQ(row["neg"].text, "-7");
    EXPECT_EQ(row["d"].text, "2.5");
    EXPECT_EQ(row["b"].text, "1");
}

// The rows are sorted by command descending, 3, 2, 1, which gives Bebidas, Pizzas, Lanches. The
// alias replaces the column name, so no "name" member exists and each row has exactly two members.
TEST_F(JsonShape, MembersAreNamedByAliasesInServerOrder) {
    server.exec(
        "INSERT INTO mt_category (id, command, name, merchant_id) VALUES (NULL, 3, 'Bebidas', 1), (NULL, 1, "
        "'Lanches', 1), "
        "(NULL, 2, 'Pizzas', 1)");
    const JsonValue v = rows("SELECT name AS category_name, command FROM mt_category ORDER BY command DESC");
    ASSERT_EQ(v.items.size(), 3u);
    EXPECT_EQ(v.items[0]["category_name"].text, "Bebidas");
    EXPECT_EQ(v.items[1]["category_name"].text, "Pizzas");
    EXPECT_EQ(v.items[2]["category_name"].text, "Lanches");
    EXPECT_FALSE(v.items[0].has("name"));
    EXPECT_EQ(v.items[0].members.size(), 2u);
}

// The two client_id labels give a single member with the value 7, so the row has two members in
// all.
TEST_F(JsonShape, ALabelThatOccursTwiceGivesOneMember) {
    const JsonValue v = rows("SELECT 7 AS client_id, 'x' AS other, 7 AS client_id");
    const JsonValue& row = v.items.at(0);
    int count = 0;
    for (const auto& m : row.members) count += m.first == "client_id";
    EXPECT_EQ(count, 1);
    EXPECT_EQ(row["client_id"].text, "7");
    EXPECT_EQ(row.members.size(), 2u);
}

// The name mixes multi-byte characters. obs repeats its sentence until it reaches at least 10 KiB,
// and it includes quotes, a backslash and a newline.
TEST_F(JsonShape, Utf8mb4EmojiAndTenKilobytesOfTextRoundTrip) {
    const std::string name = "Açaí da Tia Zé 😀🍕 «ção» 中文";
    std::string obs;
    while (obs.size() < 10 * 1024) obs += "Observação longa com \"aspas\", barra \\ e quebra\nde linha; 🍔 ";
    HttpReply w = http.postSql(
        server.url(), "INSERT INTO mt_client (id, name, obs, merchant_id) VALUES (NULL, '" + name + "', '" +
                          [&] {
                              // Escapes obs for an SQL string literal: a quote becomes two quotes
                              // and a backslash becomes two backslashes, while everything else,
                              // including newlines and double quotes, is sent unchanged. The name
                              // is inserted unescaped because it holds neither a quote nor a
                              // backslash.
                              std::string q;
                              for (char c : obs) {
                                  if (c == '\'')
                                      q += "''";
                                  else if (c == '\\')
                                      q += "\\\\";
                                  else
                                      q.push_back(c);
                              }
                              return q;
                          }() +
                          "', 1)");
    ASSERT_EQ(w.status, 200) << w.body;
    const JsonValue v = rows("SELECT name, obs FROM mt_client");
    EXPECT_EQ(v.items.at(0)["name"].text, name);
    EXPECT_EQ(v.items.at(0)["obs"].text, obs);
    // The content type has to name utf-8 so the reader decodes multi-byte text correctly.
    EXPECT_NE(http.postSql(server.url(), "SELECT name FROM mt_client").header("content-type").find("utf-8"),
              std::string::npos);
}

// value reads with exactly two decimals (12.5 gives "12.50"). qtd drops trailing zeros. The
// product 1234.5 × 2.5 gives 3086.25. Datetimes and DATE() come back as their text forms.
TEST_F(JsonShape, NumbersAndDateTimesComeAsText) {
    server.exec(
        "INSERT INTO mt_product (id, name, value, qtd, merchant_id) VALUES (1, 'Pão', 12.5, 2, 1), (2, "
        "'Queijo', 1234.5, 2.5, 1), "
        "(3, 'Sal', 0, 0.001, 1)");
    server.exec(
        "INSERT INTO mt_order (id, merchant_id, date_created, valor_total, qty_items) VALUES (1, 1, "
        "'2021-03-07 10:20:30', 47.5, 3)");
    const JsonValue p = rows("SELECT id, value, qtd, value * qtd AS total FROM mt_product ORDER BY id");
    EXPECT_EQ(p.items[0]["value"].text, "12.50");
    EXPECT_EQ(p.items[0]["qtd"].text, "2");  // a whole quantity reads "2", not "2.000"
    EXPECT_EQ(p.items[1]["qtd"].text, "2.5");
    EXPECT_EQ(p.items[2]["qtd"].text, "0.001");
    EXPECT_EQ(p.items[1]["value"].text, "1234.50");
    EXPECT_EQ(p.items[1]["total"].text, "3086.25");
    const JsonValue o =
        rows("SELECT date_created, DATE(date_created) AS day, valor_total, qty_items FROM mt_order");
    EXPECT_EQ(o.items[0]["date_created"].text, "2021-03-07 10:20:30");
    EXPECT_EQ(o.items[0]["day"].text, "2021-03-07");
    EXPECT_EQ(o.items[0]["valor_total"].text, "47.50");
    EXPECT_EQ(o.items[0]["qty_items"].text, "3");
}

// Doubles must never use exponents: 1e21 prints as 1 followed by 21 zeros, and 1e-7 prints as
// 0.0000001.
TEST_F(JsonShape, LargeAndSmallDoublesStayInPlainDecimals) {
    server.exec("INSERT INTO mt_product (id, qtd) VALUES (1, 1e21), (2, 0.0000001), (3, 100000), (4, -3)");
    const JsonValue p = rows("SELECT qtd FROM mt_product ORDER BY id");
    EXPECT_EQ(p.items[0]["qtd"].text, "1000000000000000000000");
    EXPECT_EQ(p.items[1]["qtd"].text, "0.0000001");
    EXPECT_EQ(p.items[2]["qtd"].text, "100000");
    EXPECT_EQ(p.items[3]["qtd"].text, "-3");
}

}  // namespace
