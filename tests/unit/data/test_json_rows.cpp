/*
 * Unit tests for the JSON reply readers. ParseRows turns reply text into rows, FirstRow takes the
 * first, and JsonInt, JsonFloat and JsonStr read one member, using a default for null or missing
 * members. kReply packs into its first row the member shapes the getters must handle: text
 * numbers, raw JSON numbers, null, blank, comma decimals and plain text; its second row holds only
 * id.
 */
#include "data/JsonRows.h"
#include "data/SqlReply.h"

#include "QtPrint.h"

#include <gtest/gtest.h>

using namespace ovreta;

namespace {
const QString kReply =
    QStringLiteral(R"([{"id":"12","name":"Coca 2.5L","value":"12.5","qtd":null,"neg":"-3","sum":"7.000",)"
                   R"("bad_int":"abc","comma":"12,5","raw_num":4,"raw_dec":2.25,"blank":""},{"id":"13"}])");
}

// ParseRows accepts only a well-formed JSON array; the two sentinel texts, a bare object,
// truncated JSON, empty text and HTML all throw SqlError. FirstRow also throws on an empty array
// or a non-object element.
TEST(JsonRows, ParseRowsRefusesSentinelsAndNonArrays) {
    EXPECT_EQ(ParseRows("[]").size(), 0);
    EXPECT_EQ(ParseRows(kReply).size(), 2);
    for (const QString& bad :
         {kSqlErro, kSqlVazio, QStringLiteral("{\"id\":\"1\"}"), QStringLiteral("[{\"id\":"),
          QStringLiteral(""), QStringLiteral("<html>nothing</html>")})
        EXPECT_THROW(ParseRows(bad), SqlError) << bad.toStdString();
    EXPECT_THROW(FirstRow("[]"), SqlError);
    EXPECT_THROW(FirstRow("[1]"), SqlError);
    EXPECT_EQ(JsonInt(FirstRow(kReply), "id", 0), 12);
}

// JsonInt accepts whole numbers in text or raw form, including "7.000" whose fraction is zero.
// Fractional, comma, blank or non-numeric values throw instead of falling back to the default,
// which applies only to null or missing members.
TEST(JsonRows, IntegerGetter) {
    const QJsonObject row = FirstRow(kReply);
    EXPECT_EQ(JsonInt(row, "id", 0), 12);
    EXPECT_EQ(JsonInt(row, "neg", 0), -3);
    EXPECT_EQ(JsonInt(row, "sum", 0), 7);
    EXPECT_EQ(JsonInt(row, "raw_num", 0), 4);
    EXPECT_EQ(JsonInt(row, "qtd", -1), -1);  // null
    EXPECT_EQ(JsonInt(row, "missing", 99), 99);
    for (const char* bad : {"bad_int", "value", "comma", "raw_dec", "blank", "name"})
        EXPECT_THROW(JsonInt(row, bad, 0), SqlError) << bad;
}

// JsonFloat accepts only the decimal point; comma decimals, letters and blank text throw.
TEST(JsonRows, FloatGetterReadsThePointOnly) {
    const QJsonObject row = FirstRow(kReply);
    EXPECT_DOUBLE_EQ(JsonFloat(row, "value", 0), 12.5);
    EXPECT_DOUBLE_EQ(JsonFloat(row, "id", 0), 12.0);
    EXPECT_DOUBLE_EQ(JsonFloat(row, "raw_dec", 0), 2.25);
    EXPECT_DOUBLE_EQ(JsonFloat(row, "qtd", 1.5), 1.5);
    EXPECT_DOUBLE_EQ(JsonFloat(row, "missing", 0), 0.0);
    for (const char* bad : {"comma", "bad_int", "blank", "name"})
        EXPECT_THROW(JsonFloat(row, bad, 0), SqlError) << bad;
}

// With a default, JsonStr returns it for null or missing members. Without one, null gives empty
// but a missing member throws; raw numbers come back as their text.
TEST(JsonRows, TextGetters) {
    const QJsonObject row = FirstRow(kReply);
    EXPECT_EQ(JsonStr(row, "name", ""), "Coca 2.5L");  // no decimal rewrite of texts
    EXPECT_EQ(JsonStr(row, "qtd", "none"), "none");
    EXPECT_EQ(JsonStr(row, "missing", "none"), "none");
    EXPECT_EQ(JsonStr(row, "raw_num", ""), "4");
    EXPECT_EQ(JsonStr(row, "name"), "Coca 2.5L");
    EXPECT_EQ(JsonStr(row, "qtd"), "");  // null without default: empty
    EXPECT_EQ(JsonStr(row, "blank"), "");
    EXPECT_THROW(JsonStr(row, "missing"), SqlError);
}
