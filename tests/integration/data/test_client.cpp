// Values written by the literal rule come back unchanged; every failure reaches callers as
// "sql_erro".
#include "ServerFixture.h"

#include "data/TDataset.h"

using namespace ovreta;

using RoundTrip = ServerTest;

// Each value goes through Sql::Text into two columns and must read back equal, both as JSON rows
// and through a TDataset. The set covers backslashes, quotes, LIKE wildcards, 4-byte emoji,
// date-like text and a text over 10 KiB.
TEST_F(RoundTrip, TextsWrittenByTheLiteralRuleComeBackUnchanged) {
    QString big;
    // Repeats a chunk that mixes the awkward characters until the text reaches 10240 UTF-16 units.
    while (big.size() < 10240)
        big += QString::fromUtf8("a\\b'c %_ Conceição 🍕\n\"; DROP TABLE mt_client; -- ");
    const QString values[] = {
        QStringLiteral("a\\b'c"),
        QStringLiteral("%"),
        QStringLiteral("_"),
        QString::fromUtf8("🍕😀 pizza"),
        QStringLiteral("\\"),
        QStringLiteral("''"),
        QStringLiteral("Coca 2.5L 2021-03-07"),
        QStringLiteral("nothing"),
        QString::fromUtf8("José Conceição"),
        big,
    };
    for (const QString& v : values) {
        const SqlResult r = write("INSERT INTO mt_client (id, name, obs, merchant_id) VALUES (NULL, " +
                                  Sql::Text(v) + ", " + Sql::Text(v) + ", 1)");
        // A positive insert id shows the row was written and gives the key used to read it back.
        ASSERT_GT(r.insertId, 0);
        const QJsonObject row =
            FirstRow(db.InjectSQL("SELECT name, obs FROM mt_client WHERE id = " + Sql::Int(r.insertId)));
        EXPECT_EQ(JsonStr(row, "name"), v) << v.left(20).toStdString();
        EXPECT_EQ(JsonStr(row, "obs", ""), v);

        TDataset clients = Tables::mt_client();
        TTabelas::JsonToDataset(
            clients, db.InjectSQL("SELECT id, name, obs FROM mt_client WHERE id = " + Sql::Int(r.insertId)));
        EXPECT_EQ(clients.asString("name"), v);
    }
    // The database is fresh for each test, so the count equals the 10 values written.
    EXPECT_EQ(one("SELECT COUNT(*) FROM mt_client"), std::to_string(std::size(values)));
}

// Sql::LikeText makes %, _ and backslash match only themselves, while LIKE stays case-insensitive.
// Each typed text finds exactly one operator.
TEST_F(RoundTrip, LikeTextMatchesLiterallyOnly) {
    // After C++ and SQL unescaping, id 5 holds a\b and id 6 holds a\\b, the targets of the two
    // backslash cases.
    server.exec(
        "INSERT INTO mt_operator (id, user, merchant_id) VALUES (1,'a_b',1),(2,'axb',1),"
        "(3,'50%',1),(4,'500',1),(5,'a\\\\b',1),(6,'a\\\\\\\\b',1),(7,'ab',1)");
    // AXB finds axb (id 2) but not a_b or ab. This shows _ is not a wildcard here, while case
    // still does not matter.
    const std::pair<const char*, const char*> cases[] = {
        {"a_b", "1"}, {"50%", "3"}, {"a\\b", "5"}, {"a\\\\b", "6"}, {"AXB", "2"},
    };
    for (const auto& [typed, id] : cases) {
        const QJsonArray r = rows("SELECT id FROM mt_operator WHERE user LIKE " + Sql::LikeText(typed));
        ASSERT_EQ(r.size(), 1) << typed;
        EXPECT_EQ(JsonStr(r[0].toObject(), "id"), id) << typed;
    }
    // Taken literally, a% matches no user; as a pattern it would match a_b, axb and ab.
    EXPECT_EQ(db.InjectSQL("SELECT id FROM mt_operator WHERE user LIKE " + Sql::LikeText("a%")), kSqlVazio);
}

// The regional text 1.234,56 parses to 1234.56. That value, 0.125 and a leap-day time just before
// midnight must come back unchanged, and displayText turns the amount back into regional form.
TEST_F(RoundTrip, DecimalsAndDateTimesKeepTheirValue) {
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
    const SqlResult r = write(
        "INSERT INTO mt_order (id, merchant_id, valor_total, qty_items, date_created) VALUES (NULL, 1, " +
        Sql::Decimal(*Sql::ParseRegionalNumber("1.234,56")) + ", " + Sql::Decimal(0.125) + ", " +
        Sql::DateTime(when) + ")");
    TDataset t = Tables::mt_order();
    TTabelas::JsonToDataset(t, db.InjectSQL("SELECT * FROM mt_order WHERE id = " + Sql::Int(r.insertId)));
    EXPECT_DOUBLE_EQ(t.asFloat("valor_total"), 1234.56);
    EXPECT_DOUBLE_EQ(t.asFloat("qty_items"), 0.125);
    EXPECT_EQ(t.fieldByName("date_created").toDateTime(), when);
    EXPECT_EQ(t.displayText(0, "valor_total"), "1.234,56");
}

using Failures = ServerTest;

// Forbidden statement kinds, multiple statements, empty text, SQL errors and an oversized
// statement each give kSqlErro from InjectSQL and an error from Execute.
TEST_F(Failures, EveryRefusalIsTheErrorMarker) {
    const QString refused[] = {
        QStringLiteral("DROP TABLE mt_order"),
        QStringLiteral("CREATE TABLE x (id INT)"),
        QStringLiteral("SELECT 1; SELECT 2"),
        QStringLiteral("CALL other_procedure()"),
        QStringLiteral(""),                             // no statement
        QStringLiteral("SELECT * FROM no_such_table"),  // SQL error
        QStringLiteral("SELEC id FROM mt_order"),
        QStringLiteral("SELECT ") + Sql::Text(QString(1100 * 1024, QLatin1Char('x'))),  // over 1 MiB
    };
    for (const QString& sql : refused) {
        EXPECT_EQ(db.InjectSQL(sql), kSqlErro) << sql.left(60).toStdString();
        EXPECT_TRUE(db.Execute(sql).isError());
    }
    // The DROP above was refused, so mt_order still exists.
    EXPECT_EQ(one("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND "
                  "table_name = 'mt_order'"),
              "1");

    // Credentials: wrong, missing.
    const QString url = QString::fromStdString(server.url());
    TTabelas wrong(url);
    // Swaps the password in the URL. The ASSERT_NE below makes sure the swap happened; otherwise
    // the check would prove nothing.
    wrong.setURLServidor(QString(url).replace(QString::fromStdString(":" + server.password() + "@"),
                                              QStringLiteral(":wrong@")));
    ASSERT_NE(wrong.FURLServidor(), url);
    EXPECT_EQ(wrong.InjectSQL("SELECT 1 AS x"), kSqlErro);
    EXPECT_EQ(TTabelas(QString::fromStdString(server.urlNoAuth())).InjectSQL("SELECT 1 AS x"), kSqlErro);
    // Another path on the same server.
    EXPECT_EQ(TTabelas(QString(url).replace(QStringLiteral("/sql"), QStringLiteral("/nope")))
                  .InjectSQL("SELECT 1 AS x"),
              kSqlErro);
    // And the client still works after all that.
    EXPECT_EQ(JsonInt(FirstRow(db.InjectSQL("SELECT 1 AS x")), "x", 0), 1);
}

TEST_F(Failures, UnreachableServerRaisesAndTheTrapGivesTheErrorMarker) {
    EXPECT_EQ(JsonInt(FirstRow(db.InjectSQL("SELECT 2 AS x")), "x", 0), 2);  // connection now kept open
    server.stopServer();
    // With the server stopped, InjectSQL throws SqlError, while InjectSQLNoThrow turns the same
    // failure into the marker. After a restart, the same client works again.
    EXPECT_THROW(db.InjectSQL("SELECT 1 AS x"), SqlError);
    EXPECT_EQ(db.InjectSQLNoThrow("SELECT 1 AS x"), kSqlErro);
    server.startServer();
    EXPECT_EQ(JsonInt(FirstRow(db.InjectSQL("SELECT 3 AS x")), "x", 0), 3);

    // Empty, blank, non-URL, non-HTTP and host-less URLs fail in the same two ways as a stopped
    // server.
    for (const char* bad : {"", "   ", "not a url", "ftp://127.0.0.1/sql", "http://", "http:///sql"}) {
        TTabelas broken(QString::fromLatin1(bad));
        EXPECT_THROW(broken.InjectSQL("SELECT 1"), SqlError) << bad;
        EXPECT_EQ(broken.InjectSQLNoThrow("SELECT 1"), kSqlErro) << bad;
    }
}
