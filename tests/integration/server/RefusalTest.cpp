// Every way the endpoint says no: credentials, the statement guard, the form, the size, SQL errors.
#include "HttpClient.h"
#include "TestServer.h"

#include <gtest/gtest.h>

using namespace ovreta::test;

namespace {

class Refusal : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server = new TestServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static TestServer* server;
    HttpClient http;
};
TestServer* Refusal::server = nullptr;

std::string withCredentials(const TestServer& s, const std::string& user, const std::string& password) {
    return "http://" + user + ":" + password + "@127.0.0.1:" + std::to_string(s.port()) + "/sql";
}

TEST_F(Refusal, WithoutCredentialsIs401WithABasicChallenge) {
    const HttpReply r = http.postSql(server->urlNoAuth(), "SELECT 1");
    EXPECT_EQ(r.status, 401);
    EXPECT_NE(r.header("www-authenticate").find("Basic"), std::string::npos);
    EXPECT_EQ(r.body.find("nothing"), std::string::npos);
}

TEST_F(Refusal, WrongPasswordOrUserIs401) {
    EXPECT_EQ(
        http.postSql(withCredentials(*server, server->user(), server->password() + "x"), "SELECT 1").status,
        401);
    EXPECT_EQ(
        http.postSql(withCredentials(*server, server->user() + "x", server->password()), "SELECT 1").status,
        401);
    EXPECT_EQ(http.postSql(withCredentials(*server, "", ""), "SELECT 1").status, 401);
    EXPECT_EQ(http.postSql(server->url(), "SELECT 1").status, 200);
}

TEST_F(Refusal, CredentialsAreCheckedBeforeTheStatement) {
    // Without credentials even a refused statement says 401, so the guard leaks nothing to strangers.
    EXPECT_EQ(http.postSql(server->urlNoAuth(), "DROP TABLE mt_order").status, 401);
}

struct RefusedCase {
    const char* name;
    const char* sql;
};

// Keeps ctest names short: gtest would otherwise print the parameter's bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedStatement : public Refusal, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedStatement, Is403AndTouchesNothing) {
    const HttpReply r = http.postSql(server->url(), GetParam().sql);
    EXPECT_EQ(r.status, 403) << r.body;
    if (*GetParam().sql) {  // the reply does not echo the statement
        EXPECT_EQ(r.body.find(GetParam().sql), std::string::npos);
    }
    EXPECT_EQ(server->query("SHOW TABLES LIKE 'mt_order'").size(), 1u);
    EXPECT_EQ(server->query("SHOW TABLES LIKE 'evil'").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Guard, RefusedStatement,
    ::testing::Values(RefusedCase{"DropTable", "DROP TABLE mt_order"},
                      RefusedCase{"CreateTable", "CREATE TABLE evil (id INT)"},
                      RefusedCase{"AlterTable", "ALTER TABLE mt_order ADD COLUMN x INT"},
                      RefusedCase{"Truncate", "TRUNCATE TABLE mt_order"},
                      RefusedCase{"Rename", "RENAME TABLE mt_order TO evil"},
                      RefusedCase{"Grant", "GRANT ALL ON *.* TO 'x'@'%'"},
                      RefusedCase{"Revoke", "REVOKE SELECT ON *.* FROM 'x'"},
                      RefusedCase{"CreateUser", "CREATE USER evil IDENTIFIED BY 'x'"},
                      RefusedCase{"TwoStatements", "SELECT 1; DROP TABLE mt_order"},
                      RefusedCase{"TwoSelects", "SELECT 1; SELECT 2"},
                      RefusedCase{"SecondAfterComment", "SELECT 1 /* ; */; DELETE FROM mt_order"},
                      RefusedCase{"CallOther", "CALL mysql.rds_kill(1)"},
                      RefusedCase{"CallLookalike", "CALL UPT_PROD_QTY_X(1, 1, '-')"},
                      RefusedCase{"CallQualified", "CALL other.UPT_PROD_QTY(1, 1, '-')"},
                      RefusedCase{"Set", "SET GLOBAL max_connections = 1"},
                      RefusedCase{"Show", "SHOW DATABASES"}, RefusedCase{"Use", "USE mysql"},
                      RefusedCase{"LoadData", "LOAD DATA INFILE '/etc/passwd' INTO TABLE mt_order"},
                      RefusedCase{"Replace", "REPLACE INTO mt_order (id) VALUES (1)"},
                      RefusedCase{"Handler", "HANDLER mt_order OPEN"},
                      RefusedCase{"Lock", "LOCK TABLES mt_order WRITE"},
                      RefusedCase{"Prepare", "PREPARE s FROM 'DROP TABLE mt_order'"},
                      RefusedCase{"ExecutableComment", "/*!50000 DROP TABLE mt_order */"},
                      RefusedCase{"ExecutableCommentInside", "SELECT 1 /*!50000 ; DROP TABLE mt_order */"},
                      RefusedCase{"Empty", ""}, RefusedCase{"OnlySemicolon", ";"},
                      RefusedCase{"Parenthesised", "(SELECT 1)"}, RefusedCase{"Shutdown", "SHUTDOWN"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(Refusal, SemicolonsInsideLiteralsAndATrailingOneAreFine) {
    EXPECT_EQ(http.postSql(server->url(), "SELECT 'a;b' AS x;").status, 200);
    EXPECT_EQ(http.postSql(server->url(), "SELECT 'it''s; \\'; fine' AS x").status, 200);
    EXPECT_EQ(http.postSql(server->url(), "SELECT 1 AS x ;  \n").status, 200);
    EXPECT_EQ(http.postSql(server->url(), "  select 1 AS x -- comment; with semicolon\n").status, 200);
}

TEST_F(Refusal, MissingFieldIs400) {
    EXPECT_EQ(http.postBody(server->url(), "statement=SELECT+1").status, 400);
    EXPECT_EQ(http.postBody(server->url(), "").status, 400);
    EXPECT_EQ(http.postBody(server->url(), "sql=SELECT+1&sql=DROP+TABLE+mt_order").status, 400);  // ambiguous
}

TEST_F(Refusal, BodyOverOneMebibyteIs413) {
    std::string big = "sql=SELECT+'";
    big.append(1024 * 1024, 'a');
    big += "'";
    EXPECT_EQ(http.postBody(server->url(), big).status, 413);
    // Just under the limit still works (and shows large statements are not cut at 8 kB).
    std::string fits = "sql=SELECT+LENGTH('";
    fits.append(1024 * 1024 - 100, 'b');
    fits += "')+AS+n";
    const HttpReply r = http.postBody(server->url(), fits);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "[{\"n\":\"" + std::to_string(1024 * 1024 - 100) + "\"}]");
}

TEST_F(Refusal, SqlErrorIs500WithoutLeakingTheStatement) {
    const HttpReply r = http.postSql(server->url(), "SELECT secret_column_xyz FROM table_that_is_not_there");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body.find("secret_column_xyz"), std::string::npos) << r.body;
    EXPECT_EQ(r.body.find("table_that_is_not_there"), std::string::npos) << r.body;
    EXPECT_LT(r.body.size(), 100u);
    // The server log has it, for whoever runs the server.
    EXPECT_NE(server->serverLog().find("table_that_is_not_there"), std::string::npos);
}

TEST_F(Refusal, SyntaxErrorIs500) {
    const HttpReply r = http.postSql(server->url(), "SELECT FROM WHERE 'oops");
    EXPECT_TRUE(r.status == 500 || r.status == 403) << r.status;
    EXPECT_EQ(r.body.find("oops"), std::string::npos);
}

TEST_F(Refusal, TheClientAccountHasDmlRightsOnly) {
    const auto grants = server->query("SHOW GRANTS FOR '" + server->database() + "_client'@'localhost'");
    ASSERT_FALSE(grants.empty());
    bool sawDml = false;
    for (const auto& row : grants) {
        const std::string g = row.begin()->second.value_or("");
        if (g.find("ON `" + server->database() + "`.*") != std::string::npos) {
            sawDml = true;
            EXPECT_NE(g.find("SELECT, INSERT, UPDATE, DELETE, EXECUTE"), std::string::npos) << g;
            for (const char* bad :
                 {"CREATE", "DROP", "ALTER", "GRANT OPTION", "ALL PRIVILEGES", "INDEX", "TRIGGER"})
                EXPECT_EQ(g.find(bad), std::string::npos) << g;
        } else {
            EXPECT_NE(g.find("GRANT USAGE ON *.*"), std::string::npos) << g;
        }
    }
    EXPECT_TRUE(sawDml);
}

TEST_F(Refusal, EvenPastTheGuardTheAccountCannotReadOtherDatabases) {
    const HttpReply r = http.postSql(server->url(), "SELECT User FROM mysql.user");
    EXPECT_EQ(r.status, 500);
}

}  // namespace
