// The statement guard on its own: a table of statements and what it makes of them.
#include "StatementGuard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

using ovreta::server::checkStatement;
using ovreta::server::StatementKind;

namespace {

// One table row: the statement sent in, whether the guard should accept it, and the exact text it
// should pass on. runs is left empty for refused cases because it is never compared for them.
struct Case {
    const char* sql;
    bool allowed;
    const char* runs;  // what is sent to MariaDB when allowed
};

// Keeps ctest names short: gtest would otherwise print the parameter's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    // A ctest-safe name: letters, digits and '_' of the statement, plus a hash against clashes.
    std::string name = c.allowed ? "allowed_" : "refused_";
    // The name is built from at most 40 characters, and anything that is not a letter or digit
    // becomes '_'. For example, "select 1;" gives "allowed_select_1_", then '_' and the hash
    // modulo 100000.
    for (const char* p = c.sql; *p && name.size() < 40; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    *os << name << "_" << std::hash<std::string>{}(c.sql) % 100000;
}

class StatementGuard : public ::testing::TestWithParam<Case> {};

// checkStatement returns a verdict with allowed, reason, statement and kind. The text it passes on
// is compared only when the statement is allowed, and the reason is printed when a decision
// differs.
TEST_P(StatementGuard, Decides) {
    const auto v = checkStatement(GetParam().sql);
    EXPECT_EQ(v.allowed, GetParam().allowed) << GetParam().sql << " -- " << v.reason;
    if (GetParam().allowed) {
        EXPECT_EQ(v.statement, GetParam().runs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatementGuard,
    ::testing::Values(Case{"SELECT 1", true, "SELECT 1"}, Case{"select 1;", true, "select 1"},
                      Case{"SELECT 1 ;  ", true, "SELECT 1 "},
                      Case{"\n  INSERT INTO t VALUES (1)", true, "\n  INSERT INTO t VALUES (1)"},
                      Case{"UPDATE t SET a = 'x;y'", true, "UPDATE t SET a = 'x;y'"},
                      Case{"DELETE FROM t WHERE a = 'it''s;'", true, "DELETE FROM t WHERE a = 'it''s;'"},
                      Case{"SELECT 'a\\';DROP TABLE t' AS x", true, "SELECT 'a\\';DROP TABLE t' AS x"},
                      Case{"SELECT \"q;\" AS `c;d`", true, "SELECT \"q;\" AS `c;d`"},
                      Case{"/* lead */ SELECT 1", true, "/* lead */ SELECT 1"},
                      Case{"SELECT 1 -- tail; DROP\n", true, "SELECT 1 -- tail; DROP\n"},
                      Case{"SELECT 1 # tail; DROP", true, "SELECT 1 # tail; DROP"},
                      Case{"SELECT 5--1 AS x", true, "SELECT 5--1 AS x"},
                      Case{"CALL UPT_PROD_QTY(1, 2.5, '-')", true, "CALL UPT_PROD_QTY(1, 2.5, '-')"},
                      Case{"call  `upt_prod_qty` (1,1,'+');", true, "call  `upt_prod_qty` (1,1,'+')"},
                      Case{"SELECT 1; SELECT 2", false, ""}, Case{"SELECT 1;;", false, ""},
                      Case{"SELECT 'x", false, ""}, Case{"SELECT 1 /* open", false, ""},
                      Case{"SELECT /*! 1 */", false, ""}, Case{"SELECT /*M! 1 */", false, ""},
                      Case{"SELECTX 1", false, ""}, Case{"DROP TABLE t", false, ""},
                      Case{"CALL other(1)", false, ""}, Case{"CALL UPT_PROD_QTY", false, ""},
                      Case{"CALL db.UPT_PROD_QTY(1,1,'-')", false, ""},
                      Case{"WITH x AS (SELECT 1) DELETE FROM t", false, ""}, Case{"", false, ""},
                      Case{"  ;", false, ""}, Case{"EXPLAIN SELECT 1", false, ""},
                      Case{"DO SLEEP(1)", false, ""}));

// The kind is taken from the leading keyword in any letter case, so "insert" gives Insert.
TEST(StatementGuardKind, TellsWritesFromReads) {
    EXPECT_EQ(checkStatement("SELECT 1").kind, StatementKind::Select);
    EXPECT_EQ(checkStatement("insert into t values (1)").kind, StatementKind::Insert);
    EXPECT_EQ(checkStatement("UPDATE t SET a=1").kind, StatementKind::Update);
    EXPECT_EQ(checkStatement("DELETE FROM t").kind, StatementKind::Delete);
    EXPECT_EQ(checkStatement("CALL UPT_PROD_QTY(1,1,'-')").kind, StatementKind::Call);
}

}  // namespace
