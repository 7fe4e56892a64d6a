// The working tables' layouts: every field the screens bind to, in order, with the sizes the
// edit boxes honour and the formats grids show.
#include "data/TTabelas.h"

namespace ovreta::Tables {

namespace {

FieldDef I(const char* name) { return {QString::fromLatin1(name), FieldType::Integer, 0, {}, false}; }
// Text field whose size is the length that the edit boxes bound to it accept.
FieldDef T(const char* name, int size) {
    return {QString::fromLatin1(name), FieldType::Text, size, {}, false};
}
// Same text field as T, except that the last flag is true; this is the only builder that sets it.
FieldDef Phone(const char* name, int size) {
    return {QString::fromLatin1(name), FieldType::Text, size, {}, true};
}
// Float shown with digits grouped by thousands and exactly two decimals.
FieldDef Money(const char* name) {
    return {QString::fromLatin1(name), FieldType::Float, 0, QStringLiteral("#,0.00"), false};
}
// Same as Money but with three decimals, so a fractional quantity such as 0.250 shows in full.
FieldDef Qty(const char* name) {
    return {QString::fromLatin1(name), FieldType::Float, 0, QStringLiteral("#,0.000"), false};
}
// Date-time field whose format defaults to an empty string; mt_bill_receive is the only table here
// that passes a format.
FieldDef When(const char* name, const char* format = "") {
    return {QString::fromLatin1(name), FieldType::DateTime, 0, QString::fromLatin1(format), false};
}

}  // namespace

// Each builder constructs a new dataset on every call, so each caller gets its own copy to fill;
// here the phone and address texts sit beside their phone_id and address_id.
TDataset mt_client() {
    return TDataset(QStringLiteral("mt_client"),
                    {I("id"), T("name", 100), T("obs", 255), I("address_id"), I("phone_id"),
                     Phone("phone", 25), T("address", 255), T("district", 255)});
}

// Phone rows point back to their client through client_id; major is one character wide.
TDataset mt_client_phone() {
    return TDataset(QStringLiteral("mt_client_phone"),
                    {I("id"), I("client_id"), Phone("phone", 25), T("major", 1)});
}

// Keeps both the district_id and a district_name text for each address.
TDataset mt_client_address() {
    return TDataset(QStringLiteral("mt_client_address"),
                    {I("id"), I("client_id"), I("district_id"), T("address", 255), T("district_name", 255),
                     T("major", 1)});
}

// Here active is text of up to 50 characters, while mt_payment and mt_district give it 10.
TDataset mt_category() {
    return TDataset(QStringLiteral("mt_category"),
                    {I("id"), I("command"), T("name", 50), T("detail", 255), T("active", 50)});
}

// value is money and qtd a three-decimal quantity; category_name sits beside category_id and is
// sized like mt_category's name (50).
TDataset mt_product() {
    return TDataset(
        QStringLiteral("mt_product"),
        {I("id"), I("command"), T("name", 100), T("detail", 255), Money("value"), T("active", 50),
         I("category_id"), Qty("qtd"), T("category_name", 50), T("type_unit", 50), I("merchant_id")});
}

// The widest layout: the client's name, phone and address are stored as text next to their ids,
// every amount uses the Money format, and the imp_ fields are separate text columns. client_phone
// allows 30 characters, where the other phone fields here allow 25.
TDataset mt_order() {
    return TDataset(QStringLiteral("mt_order"), {I("id"),
                                                 I("client_id"),
                                                 T("client_name", 255),
                                                 Phone("client_phone", 30),
                                                 I("client_district_id"),
                                                 T("client_address", 255),
                                                 I("client_address_id"),
                                                 I("client_phone_id"),
                                                 I("payment_id"),
                                                 T("payment_name", 50),
                                                 T("status", 255),
                                                 T("tipo_saida", 255),
                                                 When("date_created"),
                                                 T("input_type", 50),
                                                 When("last_modified"),
                                                 Money("pago"),
                                                 Money("troco"),
                                                 Money("subtotal"),
                                                 Money("desconto"),
                                                 Money("acrescimo"),
                                                 Money("valor_total"),
                                                 Qty("qty_items"),
                                                 T("imp_cliente", 255),
                                                 Money("delivery_fee"),
                                                 T("imp_endereco", 255),
                                                 T("imp_obs", 255),
                                                 Phone("imp_telefone", 25),
                                                 T("imp_num_mesa", 50),
                                                 T("imp_bairro", 255)});
}

// Each cart row belongs to an order through order_id; qtd keeps three decimals, while valor_unit
// and total keep two.
TDataset mt_cart() {
    return TDataset(QStringLiteral("mt_cart"),
                    {I("id"), I("order_id"), When("date_created"), T("descricao_produto", 255),
                     Money("valor_unit"), I("product_id"), Qty("qtd"), Money("total")});
}

// taxa uses the Money format, so grids show it with two decimals.
TDataset mt_payment() {
    return TDataset(QStringLiteral("mt_payment"),
                    {I("id"), I("command"), T("name", 50), Money("taxa"), T("active", 10)});
}

// Same shape as mt_payment, except that name is 255 wide and the money field is called tax.
TDataset mt_district() {
    return TDataset(QStringLiteral("mt_district"),
                    {I("id"), I("command"), T("name", 255), Money("tax"), T("active", 10)});
}

// Report layout: an integer qtd_pedidos beside a money valor_total for each payment.
TDataset mt_rpt_vendas() {
    return TDataset(QStringLiteral("mt_rpt_vendas"),
                    {I("pp_id"), T("payment_name", 255), I("qtd_pedidos"), Money("valor_total")});
}

// total and total_geral both use Money, and qtd uses the three-decimal Qty.
TDataset mt_rpt_mais_vendidos() {
    return TDataset(QStringLiteral("mt_rpt_mais_vendidos"),
                    {I("p_product_id"), T("category_name", 255), T("product_name", 255), Qty("qtd"),
                     Money("total"), Money("total_geral")});
}

TDataset mt_operator() {
    // Five fixed fields come first; the access rights are appended after them.
    QVector<FieldDef> fields = {I("id"), T("name", 255), T("user", 100), T("password", 100), T("level", 100)};
    // Appended in list order, each right is a one-character text field; there are 27 of them, so
    // the table has 32 fields in all.
    for (const char* right :
         {"client_view",     "client_insert",      "client_update",   "client_delete",  "district_view",
          "district_insert", "district_update",    "district_delete", "category_view",  "category_insert",
          "category_update", "category_delete",    "product_view",    "product_insert", "product_update",
          "product_delete",  "payment_view",       "payment_insert",  "payment_update", "payment_delete",
          "report_sale",     "report_best_seller", "report_revenues", "bill_view",      "bill_receive",
          "bill_detail",     "bill_print"})
        fields.append(T(right, 1));
    // fields is moved in because it is not used after this.
    return TDataset(QStringLiteral("mt_operator"), std::move(fields));
}

TDataset mt_merchant() {
    return TDataset(QStringLiteral("mt_merchant"),
                    {I("id"), T("name", 100), T("street", 255), T("district", 255), T("phone1", 25),
                     T("phone2", 25), T("msg_cupom", 255), T("opening_hours", 255)});
}

// date_created is the only field in these tables with an explicit format, dd/mm/yyyy.
TDataset mt_bill_receive() {
    return TDataset(QStringLiteral("mt_bill_receive"),
                    {I("bill_id"), T("client_name", 255), When("date_created", "dd/mm/yyyy"), T("status", 50),
                     Money("valor_total")});
}

// qty_items is an integer here, while mt_order declares it as a Qty.
TDataset mt_list_order_bill() {
    return TDataset(
        QStringLiteral("mt_list_order_bill"),
        {I("order_id"), When("date_created"), T("tipo_saida", 50), Money("valor_total"), I("qty_items")});
}

// Flag-like settings such as bot_power are one-character texts; pre_visualizar_impressao and
// impressao_automatica are 50 wide.
TDataset mt_settings() {
    return TDataset(QStringLiteral("mt_settings"),
                    {I("id"), T("pre_visualizar_impressao", 50), T("version", 50), T("bot_power", 1),
                     T("bot_list_command", 1), T("block_negative_stock", 1), T("count_stock", 1),
                     T("impressao_automatica", 50)});
}

}  // namespace ovreta::Tables
