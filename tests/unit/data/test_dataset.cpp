/*
 * Unit tests for the in-memory table type. They cover loading it from the server's JSON reply text
 * through TTabelas::JsonToDataset, moving its current row, setting typed field values, display
 * text, the field layouts of the TTabelas working tables, and the TDatasetModel item model built
 * over a dataset. Each test starts from a fresh empty layout returned by a Tables::mt_* function,
 * so no test depends on another's rows. The JSON cases pin the loader's rules: each member is
 * converted by its field's declared type, and unknown members are ignored. Null or missing members
 * leave the field null, and any conversion failure throws SqlError without touching rows already
 * loaded.
 */
#include "data/SqlReply.h"
#include "data/TDataset.h"
#include "data/TDatasetModel.h"
#include "data/TTabelas.h"

#include "QtPrint.h"

#include <gtest/gtest.h>

using namespace ovreta;

// Member strings are converted by the field's type, not by their look. "7" becomes a LongLong in
// the Integer id field and "12.5" a Double, while text fields such as detail keep "1.5" and a date
// exactly as sent.
TEST(JsonToDataset, ConvertsEachMemberByItsFieldType) {
    TDataset t = Tables::mt_product();
    // unknown_member has no field in the product layout and must not make the load fail; the
    // second row carries an explicit null for value.
    TTabelas::JsonToDataset(
        t, QStringLiteral(R"([{"id":"7","name":"Coca 2.5L","detail":"Rua 1.5 2021-03-07","value":"12.5",)"
                          R"("qtd":"1.2","active":"Sim","unknown_member":"x"},)"
                          R"({"id":"8","name":"nothing special","value":null}])"));
    ASSERT_EQ(t.rowCount(), 2);
    // After a load the cursor sits on the first row, index 0.
    EXPECT_EQ(t.currentRow(), 0);
    EXPECT_EQ(t.asInt("id"), 7);
    EXPECT_EQ(t.fieldByName("id").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(t.asString("name"), "Coca 2.5L");  // texts arrive as they are
    EXPECT_EQ(t.asString("detail"), "Rua 1.5 2021-03-07");
    EXPECT_DOUBLE_EQ(t.asFloat("value"), 12.5);
    EXPECT_EQ(t.fieldByName("value").metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(t.asFloat("qtd"), 1.2);
    EXPECT_TRUE(t.fieldByName("category_id").isNull());  // field without member
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.asString("name"), "nothing special");
    EXPECT_TRUE(t.fieldByName("value").isNull());
    // A null float field reads back as 0.0 through asFloat, so a caller that must tell null from
    // zero has to check isNull first.
    EXPECT_DOUBLE_EQ(t.asFloat("value"), 0.0);
}

// date_created carries a date and time, last_modified only a date; a date-only member loaded into
// a DateTime field becomes midnight of that day.
TEST(JsonToDataset, DatesAndDateTimes) {
    TDataset t = Tables::mt_order();
    TTabelas::JsonToDataset(
        t,
        QStringLiteral(R"([{"id":"1","date_created":"2021-03-07 10:20:30","last_modified":"2021-03-07"}])"));
    EXPECT_EQ(t.fieldByName("date_created").toDateTime(), QDateTime(QDate(2021, 3, 7), QTime(10, 20, 30)));
    EXPECT_EQ(t.fieldByName("last_modified").toDateTime(), QDateTime(QDate(2021, 3, 7), QTime(0, 0)));
    // displayText takes an explicit row index rather than using the cursor, and for this field
    // renders day/month/year plus the time.
    EXPECT_EQ(t.displayText(0, "date_created"), "07/03/2021 10:20:30");
}

// Loading "[]" replaces the earlier row instead of appending, leaving eof true and the cursor at
// -1.
TEST(JsonToDataset, EmptyArrayLoadsAnEmptyTable) {
    TDataset t = Tables::mt_category();
    TTabelas::JsonToDataset(t, R"([{"id":"1"}])");
    ASSERT_EQ(t.rowCount(), 1);
    TTabelas::JsonToDataset(t, "[]");
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.currentRow(), -1);
}

// Each bad reply is loaded into a table that already holds ids 5 and 6 with the cursor moved to 6,
// so the checks prove that both the row count and the cursor survive the throw. The list covers
// impossible dates and times, a dd/MM/yyyy date, non-integer ids, a decimal comma, an empty
// number, an object value, a non-array reply, truncated JSON, a non-object row and the
// empty-result sentinel text.
TEST(JsonToDataset, ValuesThatDoNotConvertFailAndLeaveTheTableAsItWas) {
    const char* const bad[] = {
        R"([{"date_created":"2021-13-45"}])",
        R"([{"date_created":"2021-03-07 25:00:00"}])",
        R"([{"date_created":"07/03/2021"}])",
        R"([{"id":"abc"}])",
        R"([{"id":"1.5"}])",
        R"([{"subtotal":"12,5"}])",
        R"([{"subtotal":""}])",
        R"([{"id":{"x":1}}])",
        R"({"id":"1"})",
        R"([{"id":"1"},)",
        R"(["1"])",
        "sql_vazio",
    };
    for (const char* json : bad) {
        TDataset t = Tables::mt_order();
        TTabelas::JsonToDataset(t, R"([{"id":"5"},{"id":"6"}])");
        t.next();
        EXPECT_THROW(TTabelas::JsonToDataset(t, QString::fromUtf8(json)), SqlError) << json;
        EXPECT_EQ(t.rowCount(), 2) << json;
        EXPECT_EQ(t.asInt("id"), 6) << json;
    }
}

// The district layout starts empty with eof true and first() returning false. append() moves the
// cursor to the new row so setField writes into it; after three appends the cursor is on index 2.
TEST(TDataset, CurrentRowIterationAndLocate) {
    TDataset t = Tables::mt_district();
    EXPECT_TRUE(t.eof());
    EXPECT_FALSE(t.first());
    for (int i = 1; i <= 3; ++i) {
        t.append();
        t.setField("id", i * 10);
        t.setField("name", QStringLiteral("Bairro %1").arg(i));
        t.setField("tax", QStringLiteral("%1.5").arg(i));  // server text converts too
    }
    EXPECT_EQ(t.currentRow(), 2);

    QStringList seen;
    // The usual walk is first(), then next() until eof(); eof turns true on a next() from the last
    // row.
    for (t.first(); !t.eof(); t.next()) seen << t.asString("name");
    EXPECT_EQ(seen, (QStringList{"Bairro 1", "Bairro 2", "Bairro 3"}));
    EXPECT_EQ(t.currentRow(), 2);  // next() past the end stays on the last row
    EXPECT_EQ(t.asString("name"), "Bairro 3");

    // locate moves the cursor to the first row whose field equals the value and returns true.
    EXPECT_TRUE(t.locate("id", 20));
    EXPECT_EQ(t.asString("name"), "Bairro 2");
    EXPECT_FALSE(t.eof());
    EXPECT_TRUE(t.locate("id", QStringLiteral("30")));  // a quoted id from a message
    EXPECT_EQ(t.currentRow(), 2);
    // A miss, or a value that cannot convert to the field's type, returns false and leaves the
    // cursor where it was, still row 2.
    EXPECT_FALSE(t.locate("id", 99));
    EXPECT_FALSE(t.locate("id", QStringLiteral("abc")));
    EXPECT_EQ(t.currentRow(), 2);
    EXPECT_TRUE(t.locate("name", QStringLiteral("Bairro 1")));
    // Text matching is case-sensitive.
    EXPECT_FALSE(t.locate("name", QStringLiteral("bairro 1")));
    // Only an unknown field name throws; a failed match does not.
    EXPECT_THROW(t.locate("nope", 1), SqlError);

    // With ids 10, 20, 30, removing row 1 leaves the cursor on the row that slid into index 1 (id
    // 30). Removing that last row moves the cursor back to the new last row, id 10.
    t.setCurrentRow(1);
    t.removeCurrent();
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.asInt("id"), 30);
    t.removeCurrent();
    EXPECT_EQ(t.asInt("id"), 10);
    // After clear(), reads give an empty string but writes throw, since there is no current row to
    // write into.
    t.clear();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.asString("name"), "");
    EXPECT_THROW(t.setField("name", "x"), SqlError);
}

// setField converts to the field's declared type. An int into a Float field becomes Double, a
// QDate into DateTime becomes midnight, 12.0 into Integer becomes 12 because it has no fraction,
// and a null QVariant stores null.
TEST(TDataset, SettingValuesConvertsOrRefuses) {
    TDataset t = Tables::mt_order();
    t.append();
    t.setField("pago", 10);
    EXPECT_EQ(t.fieldByName("pago").metaType().id(), QMetaType::Double);
    t.setField("date_created", QDate(2024, 2, 29));
    EXPECT_EQ(t.fieldByName("date_created").toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    t.setField("id", 12.0);
    EXPECT_EQ(t.asInt("id"), 12);
    t.setField("id", QVariant());
    EXPECT_TRUE(t.fieldByName("id").isNull());
    // Values that would lose data or do not parse throw: 1.5 for an integer, trailing letters, a
    // decimal comma, and 30 February.
    EXPECT_THROW(t.setField("id", 1.5), SqlError);
    EXPECT_THROW(t.setField("id", "12a"), SqlError);
    EXPECT_THROW(t.setField("pago", "1,5"), SqlError);
    EXPECT_THROW(t.setField("date_created", "2021-02-30"), SqlError);
    EXPECT_THROW(t.setField("nope", 1), SqlError);
    // field() on an unknown name throws as well, like setField and locate.
    EXPECT_THROW(t.field("nope"), SqlError);
}

// Reloading a copy leaves the original's "s" untouched, so the rows are not shared; move-assigning
// then hands the copy's rows to the original.
TEST(TDataset, CopiesAreIndependent) {
    TDataset shared = Tables::mt_settings();
    TTabelas::JsonToDataset(shared, R"([{"id":"1","bot_power":"s"}])");
    TDataset copy = shared;
    TTabelas::JsonToDataset(copy, R"([{"id":"1","bot_power":"n"}])");
    EXPECT_EQ(shared.asString("bot_power"), "s");
    shared = std::move(copy);
    EXPECT_EQ(shared.asString("bot_power"), "n");
}

// displayText follows each field's display settings. Money uses #,0.00 with a point for thousands
// and a comma for decimals, quantities use three decimals, and the phone-masked client_phone gets
// its mask. The also phone-masked imp_telefone keeps "S/T" as it is, and a null field renders
// empty.
TEST(TDataset, DisplayTexts) {
    TDataset t = Tables::mt_order();
    TTabelas::JsonToDataset(
        t, QStringLiteral(
               R"([{"valor_total":"1234.5","qty_items":"1.5","client_phone":"31987654321",)"
               R"("imp_telefone":"S/T","client_name":"José","id":"3","date_created":"2021-03-07 00:00:00"},)"
               R"({"valor_total":"-0.001","qty_items":"1234567.8916"}])"));
    EXPECT_EQ(t.displayText(0, "valor_total"), "1.234,50");
    EXPECT_EQ(t.displayText(0, "qty_items"), "1,500");
    EXPECT_EQ(t.displayText(0, "client_phone"), "(31) 98765-4321");
    EXPECT_EQ(t.displayText(0, "imp_telefone"), "S/T");
    EXPECT_EQ(t.displayText(0, "client_name"), "José");
    EXPECT_EQ(t.displayText(0, "id"), "3");
    EXPECT_EQ(t.displayText(0, "pago"), "");
    // -0.001 rounds to zero and shows without a minus sign; 1234567.8916 rounds to three decimals,
    // ending in 892.
    EXPECT_EQ(t.displayText(1, "valor_total"), "0,00");
    EXPECT_EQ(t.displayText(1, "qty_items"), "1.234.567,892");

    // The same field name shows only the date here because bill_receive's date_created carries the
    // dd/mm/yyyy display format.
    TDataset bills = Tables::mt_bill_receive();
    TTabelas::JsonToDataset(bills, R"([{"date_created":"2021-03-07 10:20:30"}])");
    EXPECT_EQ(bills.displayText(0, "date_created"), "07/03/2021");
}

// Field counts guard the layouts: adding or removing a field in any working table changes its
// count and fails here, and every table's first field must be an Integer.
TEST(Tables, LayoutsOfTheWorkingTables) {
    TTabelas db(QStringLiteral("http://u:p@127.0.0.1:1/sql"));
    const std::pair<const TDataset*, int> counts[] = {
        {&db.mt_client, 8},     {&db.mt_client_phone, 4},      {&db.mt_client_address, 6},
        {&db.mt_category, 5},   {&db.mt_product, 11},          {&db.mt_order, 29},
        {&db.mt_cart, 8},       {&db.mt_payment, 5},           {&db.mt_district, 5},
        {&db.mt_rpt_vendas, 4}, {&db.mt_rpt_mais_vendidos, 6}, {&db.mt_operator, 32},
        {&db.mt_merchant, 8},   {&db.mt_bill_receive, 5},      {&db.mt_list_order_bill, 5},
        {&db.mt_settings, 8},
    };
    for (const auto& [table, n] : counts) {
        EXPECT_EQ(table->fields().size(), n) << table->tableName().toStdString();
        EXPECT_EQ(table->fields().first().type, FieldType::Integer) << table->tableName().toStdString();
    }
    // Field order matters for mt_operator, so position 5 and the last field are pinned by name.
    EXPECT_EQ(db.mt_operator.fields()[5].name, "client_view");
    EXPECT_EQ(db.mt_operator.fields().last().name, "bill_print");
    EXPECT_EQ(db.mt_product.field("value").displayFormat, "#,0.00");
    EXPECT_EQ(db.mt_product.field("qtd").displayFormat, "#,0.000");
    EXPECT_EQ(db.mt_product.field("name").size, 100);
    EXPECT_TRUE(db.mt_order.field("client_phone").phoneMask);
    EXPECT_EQ(db.mt_order.field("client_phone").size, 30);
    EXPECT_TRUE(db.mt_order.field("imp_telefone").phoneMask);
    EXPECT_TRUE(db.mt_client_phone.field("phone").phoneMask);
    EXPECT_FALSE(db.mt_merchant.field("phone1").phoneMask);
    EXPECT_EQ(db.mt_order.field("date_created").type, FieldType::DateTime);
    EXPECT_EQ(db.mt_bill_receive.field("date_created").displayFormat, "dd/mm/yyyy");
    // qty_items is Integer in list_order_bill but Float in order, so the same name cannot be
    // assumed to share a type across tables.
    EXPECT_EQ(db.mt_list_order_bill.field("qty_items").type, FieldType::Integer);
    EXPECT_EQ(db.mt_order.field("qty_items").type, FieldType::Float);
}

// The model starts with all 11 product fields as columns. setColumns keeps the listed names in
// order and drops unknown ones, and setCaption changes only the header. DisplayRole gives
// formatted text while EditRole gives the raw double.
TEST(TDatasetModel, ShowsTheTableAndSwapsIt) {
    TDataset t = Tables::mt_product();
    TTabelas::JsonToDataset(
        t, R"([{"id":"1","name":"Pizza","value":"45.9"},{"id":"2","name":"Suco","value":"7"}])");
    TDatasetModel model(t);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 11);
    model.setColumns({"name", "value", "no_such_field"});
    model.setCaption("name", "Produto");
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Produto");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "value");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "45,90");
    EXPECT_DOUBLE_EQ(model.data(model.index(0, 1), Qt::EditRole).toDouble(), 45.9);
    EXPECT_EQ(model.columnOf("value"), 1);
    EXPECT_EQ(model.columnOf("id"), -1);

    // -2 marks that no signal has arrived yet, since -1 is itself the cursor value of an empty
    // table.
    int lastSignal = -2;
    QObject::connect(&model, &TDatasetModel::currentRowChanged, [&](int row) { lastSignal = row; });
    // model.locate moves the dataset cursor and emits currentRowChanged with the new row, here 1.
    EXPECT_TRUE(model.locate("name", QStringLiteral("Suco")));
    EXPECT_EQ(lastSignal, 1);
    EXPECT_EQ(model.currentIndex().row(), 1);
    EXPECT_EQ(model.currentValue("id").toLongLong(), 2);

    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    TDataset fresh = Tables::mt_product();
    TTabelas::JsonToDataset(fresh, R"([{"id":"9","name":"Água","value":"3.5"}])");
    // setDataset resets the model exactly once, keeps the chosen columns and emits
    // currentRowChanged for the new dataset's row 0.
    model.setDataset(fresh);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 2);  // the chosen columns survive the swap
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Água");
    EXPECT_EQ(lastSignal, 0);
}
