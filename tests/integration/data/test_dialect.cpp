// The MySQL dialect the desk's and the bot's statements rely on, each sent through InjectSQL.
#include "ServerFixture.h"

#include "data/TDataset.h"

using namespace ovreta;

namespace {
// Collects one column as text from parsed rows. Any value JsonStr cannot give falls back to
// "<null>", so whole columns compare as lists.
QStringList column(const QJsonArray& rows, const QString& name) {
    QStringList out;
    for (const auto& r : rows) out << JsonStr(r.toObject(), name, QStringLiteral("<null>"));
    return out;
}
}  // namespace

// Seeds merchant 1 with two categories, three products, three districts, one operator, three
// orders and their cart lines. Product 4 belongs to merchant 2 and has no cart line.
class Dialect : public ServerTest {
  protected:
    void SetUp() override {
        server.exec("INSERT INTO mt_category (id, name, merchant_id) VALUES (1,'Pizzas',1),(2,'Bebidas',1)");
        server.exec(
            "INSERT INTO mt_product (id, name, value, category_id, qtd, merchant_id) VALUES "
            "(1,'Pizza Grande',45.90,1,10,1),(2,'Pizza Broto',30.00,1,5,1),"
            "(3,'Suco',7.50,2,0,1),(4,'Coca 2.5L',12.00,2,3,2)");
        server.exec(
            "INSERT INTO mt_district (id, name, tax, merchant_id) VALUES "
            "(1,'S/B',0,1),(2,'Centro',5,1),(3,'Savassi',7,1)");
        server.exec(
            "INSERT INTO mt_operator (id, name, user, password, level, merchant_id) VALUES "
            "(1,'Ana','Admin','x','Administrador',1)");
        // Order 3 has the fractional item count 1.5, which is read back later as 1,500.
        server.exec(
            "INSERT INTO mt_order (id, merchant_id, client_id, status, date_created, valor_total, qty_items) "
            "VALUES "
            "(1,1,1,'Pendente','2021-03-07 10:20:30',57.90,2),"
            "(2,1,1,'Entregue','2021-03-06 23:59:59',30.00,1),"
            "(3,1,2,'Cancelado','2021-03-07 00:00:00',7.50,1.5)");
        server.exec(
            "INSERT INTO mt_cart (order_id, product_id, qtd, total) VALUES "
            "(1,1,1,45.90),(1,3,2,15.00),(2,2,1,30.00),(3,1,3,137.70)");
    }
};

// Product 1 starts with qtd 10: minus 2.5 gives 7.5, then plus 4 gives 11.5. The third argument
// picks the direction.
TEST_F(Dialect, CallUptProdQtyMovesStockBothWays) {
    write("CALL UPT_PROD_QTY(1, 2.5, '-')");
    EXPECT_EQ(one("SELECT qtd FROM mt_product WHERE id = 1"), "7.5");
    write("CALL UPT_PROD_QTY(1, 4, '+')");
    EXPECT_EQ(one("SELECT qtd FROM mt_product WHERE id = 1"), "11.5");
}

TEST_F(Dialect, LikeIsCaseInsensitiveAndBinaryLikeIsNot) {
    // 's/b' finds 'S/B' because plain LIKE ignores case.
    EXPECT_EQ(column(rows("SELECT id FROM mt_district WHERE name LIKE 's/b'"), "id"), QStringList{"1"});
    EXPECT_EQ(
        column(rows("SELECT id FROM mt_district WHERE merchant_id = 1 AND name NOT LIKE 'S/B' ORDER BY id"),
               "id"),
        (QStringList{"2", "3"}));
    EXPECT_EQ(column(rows("SELECT id FROM mt_product WHERE name LIKE '%pizza%' ORDER BY id"), "id"),
              (QStringList{"1", "2"}));
    EXPECT_EQ(rows("SELECT id FROM mt_operator WHERE user LIKE 'admin'").size(), 1);
    // BINARY makes the match case-sensitive, so 'admin' misses the stored 'Admin' and the reply is
    // the empty marker.
    EXPECT_EQ(db.InjectSQL("SELECT id FROM mt_operator WHERE BINARY user LIKE 'admin'"), kSqlVazio);
    // Sql::LikeText output also works after BINARY.
    EXPECT_EQ(rows("SELECT id FROM mt_operator WHERE BINARY user LIKE " + Sql::LikeText("Admin")).size(), 1);
}

// Two NULL keys each get a generated id, and affectedRows counts both rows.
TEST_F(Dialect, MultiRowInsertWithNullKeysAndMaxIdReadBack) {
    const SqlResult r = write(
        "INSERT INTO mt_client_phone (id, client_id, phone, major) VALUES "
        "(NULL, 9, '31987654321', 's'), (NULL, 9, '31988887777', 'n');");
    EXPECT_EQ(r.affectedRows, 2);
    EXPECT_GT(r.insertId, 0);
    const QJsonObject last =
        FirstRow(db.InjectSQL("SELECT MAX(id) AS id FROM mt_client_phone WHERE client_id = 9"));
    EXPECT_EQ(JsonInt(last, "id", 0), r.insertId + 1);  // the first key of the batch is reported
    EXPECT_EQ(one("SELECT COUNT(*) FROM mt_client_phone WHERE client_id = 9"), "2");
}

// The subquery keeps merchant 1's districts other than S/B, namely Centro (2) and Savassi (3).
// ORDER BY id with LIMIT 1 then picks 2.
TEST_F(Dialect, ScalarSubqueryWithOrderByLimitInsideValues) {
    write(
        "INSERT INTO mt_client_address (id, client_id, address, district_id, major) VALUES (NULL, 5, 'S/E', "
        "(SELECT id FROM mt_district WHERE merchant_id = 1 AND name NOT LIKE 'S/B' ORDER BY id LIMIT 1), "
        "'s')");
    EXPECT_EQ(one("SELECT district_id FROM mt_client_address WHERE client_id = 5"), "2");
}

// The subqueries refer to the select-list alias p_product_id. Product 1 has cart lines of 1 at
// 45.90 and 3 at 137.70, giving qtd 4 and total 183.6. Suco has one line of 2. Product 4 has none,
// so its SUM is null.
TEST_F(Dialect, CorrelatedSubqueryUsesAnEarlierAlias) {
    const QJsonArray r = rows(
        "SELECT p.id AS p_product_id, p.name AS product_name, "
        "(SELECT SUM(c.qtd) FROM mt_cart c WHERE c.product_id = p_product_id) AS qtd, "
        "(SELECT SUM(c.total) FROM mt_cart c WHERE c.product_id = p_product_id) AS total "
        "FROM mt_product p WHERE p.merchant_id = 1 ORDER BY 1");
    TDataset t = Tables::mt_rpt_mais_vendidos();
    TTabelas::JsonToDataset(
        t, db.InjectSQL("SELECT p.id AS p_product_id, (SELECT SUM(c.qtd) FROM mt_cart c WHERE c.product_id = "
                        "p_product_id) AS qtd, "
                        "(SELECT SUM(c.total) FROM mt_cart c WHERE c.product_id = p_product_id) AS total "
                        "FROM mt_product p WHERE p.merchant_id = 1 ORDER BY 1"));
    // Three rows, because merchant 1 has three products.
    ASSERT_EQ(t.rowCount(), 3);
    ASSERT_TRUE(t.locate("p_product_id", 1));
    EXPECT_DOUBLE_EQ(t.asFloat("qtd"), 4.0);
    EXPECT_DOUBLE_EQ(t.asFloat("total"), 183.6);
    ASSERT_TRUE(t.locate("p_product_id", 2));
    EXPECT_DOUBLE_EQ(t.asFloat("total"), 30.0);
    ASSERT_EQ(r.size(), 3);
    // r is ordered by id, so index 2 is product 3, Suco.
    EXPECT_EQ(JsonStr(r[2].toObject(), "product_name", ""), "Suco");
    EXPECT_DOUBLE_EQ(JsonFloat(r[2].toObject(), "qtd", 0), 2.0);
    EXPECT_TRUE(rows("SELECT p.id AS p_product_id, (SELECT SUM(c.qtd) FROM mt_cart c WHERE c.product_id = "
                     "p_product_id) "
                     "AS qtd FROM mt_product p WHERE p.id = 4")[0]
                    .toObject()
                    .value("qtd")
                    .isNull());
}

// name is not grouped, so which pizza name comes back for category 1 is not fixed; either one is
// accepted.
TEST_F(Dialect, GroupByOneColumnAndOrderByPosition) {
    const QJsonArray grouped = rows(
        "SELECT category_id, name FROM mt_product WHERE merchant_id = 1 GROUP BY category_id ORDER BY 1");
    ASSERT_EQ(grouped.size(), 2);
    EXPECT_TRUE(
        QStringList({"Pizza Grande", "Pizza Broto"}).contains(JsonStr(grouped[0].toObject(), "name")));
    // ORDER BY 3 DESC sorts by value: 45.90, 30.00, 7.50.
    EXPECT_EQ(
        column(rows("SELECT id, name, value FROM mt_product WHERE merchant_id = 1 ORDER BY 3 DESC"), "name"),
        (QStringList{"Pizza Grande", "Pizza Broto", "Suco"}));
    // There is no merchant filter here, but merchant 2's product adds no new category, so the
    // result is 1 and 2.
    EXPECT_EQ(
        column(rows("SELECT DISTINCT category_id FROM mt_product ORDER BY category_id ASC"), "category_id"),
        (QStringList{"1", "2"}));
}

// 20:00 minus 12 h is 08:00 on 7 March, which keeps order 1 (10:20:30) and drops order 3
// (00:00:00).
TEST_F(Dialect, DateTimeLiteralsIntervalsAndDayPatterns) {
    const QDateTime evening(QDate(2021, 3, 7), QTime(20, 0, 0));
    EXPECT_EQ(column(rows("SELECT id FROM mt_order WHERE date_created >= DATE_SUB(" + Sql::DateTime(evening) +
                          ", INTERVAL 12 HOUR) ORDER BY id"),
                     "id"),
              QStringList{"1"});
    const QDateTime midnight(QDate(2021, 3, 8), QTime(0, 0, 0));
    // Midnight minus 24 h is exactly 00:00:00 on 7 March. >= keeps order 3 at that instant and
    // drops order 2, one second earlier.
    EXPECT_EQ(column(rows("SELECT id FROM mt_order WHERE date_created >= DATE_SUB(" +
                          Sql::DateTime(midnight) + ", INTERVAL 24 HOUR) ORDER BY id"),
                     "id"),
              (QStringList{"1", "3"}));
    // LIKE on a datetime column compares its text form, so the day prefix matches orders 1 and 3.
    EXPECT_EQ(column(rows("SELECT id FROM mt_order WHERE date_created LIKE '2021-03-07%' ORDER BY id"), "id"),
              (QStringList{"1", "3"}));
    // BETWEEN includes both ends, so order 2 at 23:59:59 is found.
    EXPECT_EQ(column(rows("SELECT id FROM mt_order WHERE date_created BETWEEN '2021-03-06 00:00:00' AND "
                          "'2021-03-06 23:59:59'"),
                     "id"),
              QStringList{"2"});

    TDataset orders = Tables::mt_order();
    TTabelas::JsonToDataset(
        orders,
        db.InjectSQL("SELECT id, status, date_created, valor_total, qty_items FROM mt_order ORDER BY id"));
    ASSERT_EQ(orders.rowCount(), 3);
    EXPECT_EQ(orders.fieldByName("date_created").toDateTime(),
              QDateTime(QDate(2021, 3, 7), QTime(10, 20, 30)));
    // displayText gives regional decimals: 57.90 shows as 57,90, and qty_items 1.5 shows as 1,500
    // with three places.
    EXPECT_EQ(orders.displayText(0, "valor_total"), "57,90");
    EXPECT_EQ(orders.displayText(2, "qty_items"), "1,500");
}

TEST_F(Dialect, QuotedNumbersAgainstIntegerColumnsAndAggregates) {
    // A quoted '2' still matches the integer key.
    EXPECT_EQ(column(rows("SELECT name FROM mt_product WHERE id = '2'"), "name"), QStringList{"Pizza Broto"});
    const SqlResult r =
        write("UPDATE mt_product SET category_id = '2', value = " + Sql::Decimal(31.5) + " WHERE id = '2'");
    EXPECT_EQ(r.affectedRows, 1);
    // value comes back as 31.50, with two decimals, after 31.5 was written.
    EXPECT_EQ(one("SELECT CONCAT(category_id, '|', value) FROM mt_product WHERE id = 2"), "2|31.50");
    const QJsonObject agg =
        FirstRow(db.InjectSQL("SELECT (SELECT COUNT(*) FROM mt_order WHERE client_id = 1) AS n, "
                              "(SELECT SUM(valor_total) FROM mt_order WHERE client_id = 1) AS total, "
                              "(SELECT AVG(valor_total) FROM mt_order WHERE client_id = 1) AS media"));
    // Client 1 has orders 1 and 2: count 2, sum 57.90 + 30.00 = 87.90, average 43.95. Order 3
    // belongs to client 2.
    EXPECT_EQ(JsonInt(agg, "n", 0), 2);
    EXPECT_DOUBLE_EQ(JsonFloat(agg, "total", 0), 87.9);
    EXPECT_DOUBLE_EQ(JsonFloat(agg, "media", 0), 43.95);
}

TEST_F(Dialect, NoRowsIsTheEmptyMarker) {
    // A query with no rows gives the empty marker kSqlVazio instead of rows.
    EXPECT_EQ(db.InjectSQL("SELECT id FROM mt_product WHERE id = 999"), kSqlVazio);
    // A product whose name holds the word is still a row.
    write("UPDATE mt_product SET name = 'nothing special' WHERE id = 3");
    const QString reply = db.InjectSQL("SELECT id, name FROM mt_product WHERE id = 3");
    ASSERT_NE(reply, kSqlVazio);
    EXPECT_EQ(JsonStr(FirstRow(reply), "name"), "nothing special");
}
