/*
 * Unit tests for the SQL literal builders and the wire helpers. Sql::Text and LikeText quote
 * strings, Int, Decimal and DateTime render values, and ParseWholeNumber and ParseRegionalNumber
 * read outside input strictly. EncodeSqlForm builds the form body carrying the statement, and
 * ClassifyReply maps a status and body to the reply text the readers receive.
 */
#include "data/Sql.h"
#include "data/SqlReply.h"
#include "data/SqlWire.h"

#include "QtPrint.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ovreta;

struct TextCase {
    const char* value;
    const char* literal;
};

// Single quotes and backslashes are each doubled and the result wrapped in quotes, so a quote
// inside the text can never end the literal early, as the last case shows.
TEST(SqlText, QuotesAndBackslashesAreDoubled) {
    const TextCase cases[] = {
        {"", "''"},
        {"O'Hara", "'O''Hara'"},
        {"a\\b'c", "'a\\\\b''c'"},
        {"''", "''''''"},
        {"\\", "'\\\\'"},
        {"50% _off", "'50% _off'"},  // no pattern meaning outside LIKE: left alone
        {"Conceição 🍕", "'Conceição 🍕'"},
        {"x'; DROP TABLE mt_order; --", "'x''; DROP TABLE mt_order; --'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sql::Text(QString::fromUtf8(c.value)), QString::fromUtf8(c.literal)) << c.value;
}

// LikeText first puts a backslash before each _, % and backslash, then quotes as Text does, so
// each added backslash is doubled again: a_b becomes a\_b and then 'a\\_b'.
TEST(SqlText, LikeTextEscapesPatternCharactersBeforeQuoting) {
    const TextCase cases[] = {
        {"a_b", "'a\\\\_b'"},                               // a\_b inside the literal
        {"100%", "'100\\\\%'"},  {"a\\b", "'a\\\\\\\\b'"},  // backslash escaped, then doubled by the quoting
        {"O'Hara", "'O''Hara'"}, {"31987654321", "'31987654321'"}, {"", "''"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sql::LikeText(QString::fromUtf8(c.value)), QString::fromUtf8(c.literal)) << c.value;
}

// Int covers the full qint64 range, including the minimum, whose magnitude has no positive
// counterpart.
TEST(SqlNumbers, IntegersAndDecimals) {
    EXPECT_EQ(Sql::Int(0), "0");
    EXPECT_EQ(Sql::Int(-42), "-42");
    EXPECT_EQ(Sql::Int(std::numeric_limits<qint64>::min()), "-9223372036854775808");

    // Decimal prints plain fixed-point text with no exponent and no trailing zeros, rounded to
    // about 15 significant digits. So 0.1 + 0.2 gives 0.3, 1/3 gives fifteen 3s, -0.0 gives 0 and
    // 1e20 is written out in full.
    const std::pair<double, const char*> decimals[] = {
        {12.5, "12.5"},
        {3.0, "3"},
        {-0.25, "-0.25"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1234567.891, "1234567.891"},
        {1.0 / 3.0, "0.333333333333333"},
        {1e20, "100000000000000000000"},
        {0.000001, "0.000001"},
        {123456789012345.0, "123456789012345"},
    };
    for (const auto& [v, text] : decimals) EXPECT_EQ(Sql::Decimal(v), QString::fromLatin1(text)) << text;
    // NaN and infinity have no literal form and throw.
    EXPECT_THROW(Sql::Decimal(std::numeric_limits<double>::quiet_NaN()), SqlError);
    EXPECT_THROW(Sql::Decimal(std::numeric_limits<double>::infinity()), SqlError);
}

// DateTimeText gives yyyy-MM-dd HH:mm:ss of the local moment without quotes; DateTime wraps the
// same text in single quotes.
TEST(SqlDateTime, LocalMomentAsQuotedText) {
    const QDateTime when(QDate(2021, 3, 7), QTime(9, 5, 3));
    EXPECT_EQ(Sql::DateTimeText(when), "2021-03-07 09:05:03");
    EXPECT_EQ(Sql::DateTime(when), "'2021-03-07 09:05:03'");
}

// Only an optional minus followed by ASCII digits is accepted. Spaces, a plus sign, fractions,
// overflow past qint64 and embedded SQL give nullopt rather than a partial number.
TEST(SqlParse, WholeNumbersFromOutside) {
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"2", 2},
        {"007", 7},
        {"-15", -15},
        {"0", 0},
        {"", std::nullopt},
        {" 2", std::nullopt},
        {"2 ", std::nullopt},
        {"2a", std::nullopt},
        {"1.5", std::nullopt},
        {"1,5", std::nullopt},
        {"+3", std::nullopt},
        {"-", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1 OR 1=1", std::nullopt},
        {"٣", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Sql::ParseWholeNumber(QString::fromUtf8(text)), expected) << text;
}

// Points may only split groups of three, and at most one comma may appear, followed by digits. A
// point used as the decimal mark, currency text, exponents or spaces give nullopt.
TEST(SqlParse, RegionalNumbersFromOutside) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"2,5", 2.5},
        {"1.234,50", 1234.5},
        {"1234", 1234.0},
        {"1.234.567", 1234567.0},
        {"-3,25", -3.25},
        {",5", 0.5},
        {"0,00", 0.0},
        {"10", 10.0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.5", std::nullopt},
        {"12.34,5", std::nullopt},
        {"1,", std::nullopt},
        {" 2,5", std::nullopt},
        {"R$ 2,50", std::nullopt},
        {"2.5e3", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto got = Sql::ParseRegionalNumber(QString::fromUtf8(text));
        ASSERT_EQ(got.has_value(), expected.has_value()) << text;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *expected) << text;
        }
    }
}

// The body is "sql=" followed by form encoding. Letters, digits and -._* stay, a space becomes +,
// and every other UTF-8 byte, including ~, is percent-encoded in upper-case hex.
TEST(SqlWire, FormEncodingOfTheStatement) {
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT * FROM t", "sql=SELECT+*+FROM+t"},
        {"a-b.c_d*", "sql=a-b.c_d*"},
        {"x='a+b'&y=1;", "sql=x%3D%27a%2Bb%27%26y%3D1%3B"},
        {"50%~", "sql=50%25%7E"},
        {"ç", "sql=%C3%A7"},
        {"🍕", "sql=%F0%9F%8D%95"},
        {"a\nb\\", "sql=a%0Ab%5C"},
        {"", "sql="},
    };
    for (const auto& [sql, body] : cases)
        EXPECT_EQ(EncodeSqlForm(QString::fromUtf8(sql)), QByteArray(body)) << sql;
}

// Each non-200 status tested gives sql_erro whatever the body. At 200, a body that is exactly
// "nothing" once surrounding whitespace is ignored gives sql_vazio, and any other body comes back
// unchanged and untrimmed.
TEST(SqlWire, ReplyClassification) {
    struct Case {
        long status;
        const char* body;
        const char* reply;  // nullptr: the body itself
    };
    const Case cases[] = {
        {200, "nothing", "sql_vazio"},
        {200, "  nothing\n", "sql_vazio"},
        {200, "[]", nullptr},
        {200, " \n[]", nullptr},
        {200, "[{\"name\":\"nothing special\"}]", nullptr},
        {200, "[{\"id\":\"1\"}]", nullptr},
        {200, "Nothing", nullptr},  // the marker is case-sensitive
        {500, "nothing", "sql_erro"},
        {500, "[]", "sql_erro"},
        {401, "", "sql_erro"},
        {403, "refused", "sql_erro"},
        {413, "", "sql_erro"},
        {404, "[{\"id\":\"1\"}]", "sql_erro"},
    };
    for (const auto& c : cases) {
        const QString body = QString::fromUtf8(c.body);
        EXPECT_EQ(ClassifyReply(c.status, body), c.reply ? QString::fromUtf8(c.reply) : body)
            << c.status << " " << c.body;
    }
}
