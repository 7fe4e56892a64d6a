// The order summary and the confirmation that turns the chat's temp order into a desk order.
#include "bot/TBotEngine.h"

#include "data/Functions.h"
#include "data/JsonRows.h"
#include "data/Sql.h"
#include "data/SqlReply.h"

namespace ovreta::bot {

namespace {

// Column readers for the joined rows below: a missing text is "", and a missing number or id is 0.
QString Str(const QJsonObject& row, const char* column) {
    return JsonStr(row, QString::fromLatin1(column), QString());
}

double Num(const QJsonObject& row, const char* column) {
    return JsonFloat(row, QString::fromLatin1(column), 0);
}

qint64 Id(const QJsonObject& row, const char* column) { return JsonInt(row, QString::fromLatin1(column), 0); }

// What the confirmation has written so far, so a refused statement can take it back and the
// customer's next "1" starts from a clean slate.
struct Written {
    // Stays 0 until mt_order is inserted, and the rollback deletes desk rows only when it is
    // positive.
    qint64 orderId = 0;
    qint64 deliveryId = 0;
    bool cartInserted = false;
    // Records only the stock decrements whose call returned, so the rollback adds back exactly
    // those quantities with '+'.
    QVector<QPair<qint64, QString>> stockMoved;  // product id, quantity literal
};

}  // namespace

// "V" returns to the remark prompt, "1" confirms, and "2" discards the order under construction.
// Any other reply, including empty, shows the summary again. Only "V" is compared
// case-insensitively.
QString TBotEngine::ExecutaMenuConfirmaPedido(const QString& AChatID, const QString& Mensagem) {
    const BotTexts& t = m_ctx->texts;
    const QDateTime now = m_clock();
    const QString up = Mensagem.toUpper();
    if (up == QLatin1String("V")) {
        Send(AChatID, Fill(t.FMsgMenuObservacao));
        return Stage::MenuObservacao;
    }
    if (Mensagem == QLatin1String("1")) {
        // If ConfirmaPedido throws, the confirmation text is not sent and the Neutro stage is not
        // returned; the exception goes to the caller.
        ConfirmaPedido(AChatID, now);
        Send(AChatID, t.FMsgPedidoConfirmado);
        return Stage::Neutro;
    }
    if (Mensagem == QLatin1String("2")) {
        // The temp order and its cart lines are removed only if the chat has one. The cancellation
        // text is sent either way.
        QJsonArray r = m_db.rows("SELECT id FROM mt_bot_order_temp WHERE " + ChatWhere(AChatID));
        if (!r.isEmpty()) {
            const QString id = Sql::Int(Id(r.first().toObject(), "id"));
            m_db.write("DELETE FROM mt_bot_order_temp WHERE id = " + id);
            m_db.write("DELETE FROM mt_bot_cart_temp WHERE order_id = " + id);
        }
        Send(AChatID, t.FMsgPedidoCancelado);
        return Stage::Neutro;
    }

    // The summary.
    const QJsonArray rows = m_db.rows(
        "SELECT mt_bot_order_temp.id AS order_id, mt_bot_cart_temp.id AS cart_id, "
        "mt_bot_cart_temp.description AS "
        "cart_description, mt_bot_cart_temp.type_unit AS cart_type_unit, mt_bot_cart_temp.qty AS cart_qty, "
        "mt_bot_cart_temp.product_value AS cart_product_value, mt_bot_cart_temp.total AS cart_total, "
        "mt_bot_order_temp.subtotal AS order_subtotal, mt_bot_order_temp.delivery_fee AS order_delivery_fee, "
        "mt_bot_order_temp.total AS order_total, mt_bot_order_temp.paid_out AS order_paid_out, "
        "mt_bot_order_temp.change_money AS order_change_money, mt_bot_order_temp.remark AS order_remark, "
        "mt_bot_order_temp.type_out AS order_type_out, mt_payment.name AS payment_name, "
        "mt_bot_interaction.name AS "
        "client_name, mt_bot_interaction.address AS client_address, mt_district.name AS district_name "
        "FROM mt_bot_order_temp INNER JOIN mt_bot_cart_temp ON mt_bot_order_temp.id = "
        "mt_bot_cart_temp.order_id "
        "INNER JOIN mt_payment ON mt_bot_order_temp.payment_id = mt_payment.id INNER JOIN mt_bot_interaction "
        "ON "
        "mt_bot_interaction.number_whatsapp = mt_bot_order_temp.number_whatsapp AND "
        "mt_bot_interaction.merchant_id = "
        "mt_bot_order_temp.merchant_id LEFT JOIN mt_district ON mt_district.id = "
        "mt_bot_interaction.district_id WHERE " +
        ChatWhere(AChatID, QStringLiteral("mt_bot_order_temp")) + " ORDER BY mt_bot_cart_temp.id");
    // Reaching the summary stage implies a temp order with cart lines, so an empty result is
    // treated as an error rather than a message to the customer.
    if (rows.isEmpty()) throw SqlError("no order under construction to summarise");

    QStringList cart;
    for (const auto& v : rows) {
        const QJsonObject r = v.toObject();
        // Each line shows the description in bold, then quantity x unit price = line total, for
        // example "2 x 10,00 = 20,00" depending on FormatMoney.
        cart << "*" + Str(r, "cart_description") + "*" + kBr +
                    CartQuantityText(Str(r, "cart_type_unit"), r, QStringLiteral("cart_qty")) + " x " +
                    FormatMoney(Num(r, "cart_product_value")) + " = " + FormatMoney(Num(r, "cart_total"));
    }
    const QJsonObject o = rows.first().toObject();
    QString values = "Subtotal: *R$" + FormatMoney(Num(o, "order_subtotal")) + "*" + kBr;
    // The fee line appears only when positive, so pick-up and eat-in orders, whose fee is 0, skip
    // it.
    if (Num(o, "order_delivery_fee") > 0)
        values += "Taxa de entrega: *R$" + FormatMoney(Num(o, "order_delivery_fee")) + "*" + kBr;
    values += "Total: *R$" + FormatMoney(Num(o, "order_total")) + "*";
    // Only cash payments show the amount paid, and change only when positive. Paying 50.00 with
    // 7.50 change shows both lines, while paying the exact amount shows only "Pago".
    if (Str(o, "payment_name") == QLatin1String("Dinheiro")) {
        values += kBr + "Pago: *R$" + FormatMoney(Num(o, "order_paid_out")) + "*";
        if (Num(o, "order_change_money") > 0)
            values += kBr + "Troco: *R$" + FormatMoney(Num(o, "order_change_money")) + "*";
    }
    const QString typeOut = Str(o, "order_type_out");
    QString delivery;
    // type_out is matched case-insensitively as a substring. "Entrega" adds the address and
    // district, "Retirada" gives counter pick-up, and anything else, such as "Mesa" or an empty
    // value, reads as eating in.
    if (typeOut.toUpper().contains(QLatin1String("ENTREGA")))
        delivery = typeOut + kBr + Str(o, "client_address") + " - " + Str(o, "district_name");
    else if (typeOut.toUpper().contains(QLatin1String("RETIRADA")))
        delivery = QStringLiteral("Retirar no balcão");
    else
        delivery = QStringLiteral("Consumo no local");
    const QString remark = Str(o, "order_remark");

    Send(AChatID, Fill(t.FMsgMenuConfirmaPedido,
                       {{QStringLiteral("[nome_estabelecimento]"), m_ctx->merchant(QStringLiteral("name"))},
                        {QStringLiteral("[carrinho]"), cart.join(kBr + kBr)},
                        {QStringLiteral("[numero_pedido]"), Str(o, "order_id")},
                        {QStringLiteral("[nome_cliente]"), Str(o, "client_name")},
                        {QStringLiteral("[tipo_retirada]"), delivery},
                        {QStringLiteral("[observacoes]"),
                         remark.isEmpty() ? QStringLiteral("Sem observações") : remark},
                        {QStringLiteral("[pagamento]"), Str(o, "payment_name")},
                        {QStringLiteral("[valores]"), values}}));
    return Stage::MenuConfirmaPedido;
}

// Turns the chat's temp order into a desk order. It first finds the customer by phone or creates
// one, then writes mt_order, mt_delivery_info and mt_cart rows, and may lower stock. The temp rows
// are deleted last. If the desk-order writes fail, what they wrote is undone and the exception
// rethrown, so the function only ever returns true.
bool TBotEngine::ConfirmaPedido(const QString& AChatID, const QDateTime& now) {
    const QString m = Merchant();
    const QString nowLit = Sql::DateTime(now);
    const QString phone = ChatIdToPhone(AChatID);

    const QJsonArray rows = m_db.rows(
        "SELECT mt_bot_order_temp.id AS order_id, mt_bot_cart_temp.id AS cart_id, "
        "mt_bot_cart_temp.description AS "
        "cart_description, mt_bot_cart_temp.type_unit AS cart_type_unit, mt_bot_cart_temp.qty AS cart_qty, "
        "mt_bot_cart_temp.product_id AS cart_product_id, mt_bot_cart_temp.product_value AS "
        "cart_product_value, "
        "mt_bot_cart_temp.total AS cart_total, mt_bot_order_temp.subtotal AS order_subtotal, "
        "mt_bot_order_temp.delivery_fee AS order_delivery_fee, mt_bot_order_temp.total AS order_total, "
        "mt_bot_order_temp.paid_out AS order_paid_out, mt_bot_order_temp.change_money AS order_change_money, "
        "mt_bot_order_temp.remark AS order_remark, mt_bot_order_temp.type_out AS order_type_out, "
        "mt_payment.id AS "
        "payment_id, mt_payment.name AS payment_name, mt_bot_interaction.name AS client_name, "
        "mt_bot_interaction.address AS client_address, mt_bot_order_temp.address_id AS address_id, "
        "mt_district.id AS "
        "district_id, mt_district.name AS district_name FROM mt_bot_order_temp INNER JOIN mt_bot_cart_temp "
        "ON "
        "mt_bot_order_temp.id = mt_bot_cart_temp.order_id INNER JOIN mt_payment ON "
        "mt_bot_order_temp.payment_id = "
        "mt_payment.id INNER JOIN mt_bot_interaction ON mt_bot_interaction.number_whatsapp = "
        "mt_bot_order_temp.number_whatsapp AND mt_bot_interaction.merchant_id = "
        "mt_bot_order_temp.merchant_id "
        "LEFT JOIN mt_district ON mt_district.id = mt_bot_interaction.district_id WHERE " +
        ChatWhere(AChatID, QStringLiteral("mt_bot_order_temp")) + " ORDER BY mt_bot_cart_temp.id");
    if (rows.isEmpty()) throw SqlError("no order under construction to confirm");
    const QJsonObject o = rows.first().toObject();
    const qint64 tempOrderId = Id(o, "order_id");
    const QString typeOut = Str(o, "order_type_out");
    const QString clientName = Str(o, "client_name");
    const QString clientAddress = Str(o, "client_address");
    const QString remark = Str(o, "order_remark");
    // Becomes "0" when the interaction has no district, since the district comes from a left join.
    const QString districtId = Sql::Int(Id(o, "district_id"));

    // New keys come from the endpoint's X-Insert-Id; an endpoint without it gets the read-back.
    auto insertedId = [this](qint64 fromHeader, const QString& readBack) {
        if (fromHeader > 0) return fromHeader;
        return JsonInt(m_db.firstRow(readBack), QStringLiteral("id"), 0);
    };

    // The phone is matched with LIKE within this merchant. If several clients match, the one with
    // the lowest id is used.
    QJsonArray client = m_db.rows(
        "SELECT mt_client.id AS client_id, mt_client_phone.id AS client_phone_id FROM mt_client INNER JOIN "
        "mt_client_phone ON mt_client_phone.client_id = mt_client.id WHERE mt_client.merchant_id = " +
        m + " AND mt_client_phone.phone LIKE " + Sql::LikeText(phone) + " ORDER BY mt_client.id");
    qint64 clientId = 0, phoneId = 0, addressId = 0;
    if (!client.isEmpty()) {
        clientId = Id(client.first().toObject(), "client_id");
        phoneId = Id(client.first().toObject(), "client_phone_id");
        const QString cid = Sql::Int(clientId);
        // Unlike the summary's case-insensitive substring test, this is an exact comparison with
        // "Entrega".
        if (typeOut == QLatin1String("Entrega")) {
            // Non-zero when an existing address was picked in ExecutaMenuConfirmaEndereco.
            // ExecutaMenuBairro resets it to 0 when a new address is typed.
            addressId = Id(o, "address_id");
            if (addressId == 0) {
                // Reuses an identical address text in the same district before inserting a new
                // row, so repeated orders to a typed address do not pile up duplicates.
                QJsonArray same = m_db.rows("SELECT id FROM mt_client_address WHERE client_id = " + cid +
                                            " AND address = " + Sql::Text(clientAddress) +
                                            " AND district_id = " + districtId + " ORDER BY id");
                if (!same.isEmpty()) {
                    addressId = Id(same.first().toObject(), "id");
                } else {
                    addressId = insertedId(
                        m_db.write("INSERT INTO mt_client_address (id, client_id, address, district_id, "
                                   "major) VALUES (NULL, " +
                                   cid + ", " + Sql::Text(clientAddress) + ", " + districtId + ", 'n')"),
                        "SELECT MAX(id) AS id FROM mt_client_address WHERE client_id = " + cid);
                }
            }
            // Clearing every flag before setting one leaves the chosen address as the client's
            // only 's'. The phone flags below follow the same two steps.
            m_db.write("UPDATE mt_client_address SET major = 'n' WHERE client_id = " + cid);
            m_db.write("UPDATE mt_client_address SET major = 's' WHERE id = " + Sql::Int(addressId));
        }
        m_db.write("UPDATE mt_client_phone SET major = 'n' WHERE client_id = " + cid);
        m_db.write("UPDATE mt_client_phone SET major = 's' WHERE id = " + Sql::Int(phoneId));
    } else {
        // A new client gets the order remark as obs.
        clientId = insertedId(m_db.write("INSERT INTO mt_client (id, name, obs, merchant_id) VALUES (NULL, " +
                                         Sql::Text(clientName) + ", " + Sql::Text(remark) + ", " + m + ")"),
                              "SELECT MAX(id) AS id FROM mt_client WHERE merchant_id = " + m +
                                  " AND name = " + Sql::Text(clientName));
        const QString cid = Sql::Int(clientId);
        phoneId =
            insertedId(m_db.write("INSERT INTO mt_client_phone (id, client_id, phone, major) VALUES (NULL, " +
                                  cid + ", " + Sql::Text(phone) + ", 's')"),
                       "SELECT MAX(id) AS id FROM mt_client_phone WHERE client_id = " + cid);
        // Every new client gets an address row. A non-delivery order stores 'S/E' with the
        // merchant's lowest-id district whose name is not like 'S/B'.
        const QString addressInsert =
            typeOut == QLatin1String("Entrega")
                ? "INSERT INTO mt_client_address (id, client_id, address, district_id, major) VALUES "
                  "(NULL, " +
                      cid + ", " + Sql::Text(clientAddress) + ", " + districtId + ", 's')"
                : "INSERT INTO mt_client_address (id, client_id, address, district_id, major) VALUES "
                  "(NULL, " +
                      cid + ", 'S/E', (SELECT id FROM mt_district WHERE merchant_id = " + m +
                      " AND name NOT LIKE " + Sql::LikeText(QStringLiteral("S/B")) +
                      " ORDER BY id LIMIT 1), 's')";
        addressId = insertedId(m_db.write(addressInsert),
                               "SELECT MAX(id) AS id FROM mt_client_address WHERE client_id = " + cid);
    }

    // With impressao_automatica set to "s" the order starts as 'Impressao'; otherwise it starts as
    // 'Pendente'.
    const QString status = m_ctx->setting(QStringLiteral("impressao_automatica")) == QLatin1String("s")
                               ? QStringLiteral("Impressao")
                               : QStringLiteral("Pendente");
    const bool countStock = m_ctx->setting(QStringLiteral("count_stock")) == QLatin1String("s");

    Written w;
    try {
        // qty_items is the number of cart lines, not the sum of quantities: 2 pizzas and 3 sodas
        // give 2. Discount and surcharge are written as 0, check_bot as 'n' and input_type as
        // 'Bot'.
        w.orderId = insertedId(
            m_db.write("INSERT INTO mt_order (id, merchant_id, client_id, payment_id, status, tipo_saida, "
                       "date_created, "
                       "last_modified, check_bot, input_type, desconto, acrescimo, pago, troco, subtotal, "
                       "valor_total, "
                       "qty_items, delivery_fee) VALUES (NULL, " +
                       m + ", " + Sql::Int(clientId) + ", " + Sql::Int(Id(o, "payment_id")) + ", " +
                       Sql::Text(status) + ", " + Sql::Text(typeOut) + ", " + nowLit + ", " + nowLit +
                       ", 'n', 'Bot', 0, 0, " + Sql::Decimal(Num(o, "order_paid_out")) + ", " +
                       Sql::Decimal(Num(o, "order_change_money")) + ", " +
                       Sql::Decimal(Num(o, "order_subtotal")) + ", " + Sql::Decimal(Num(o, "order_total")) +
                       ", " + Sql::Int(rows.size()) + ", " + Sql::Decimal(Num(o, "order_delivery_fee")) +
                       ")"),
            "SELECT MAX(id) AS id FROM mt_order WHERE merchant_id = " + m +
                " AND client_id = " + Sql::Int(clientId));
        const QString orderId = Sql::Int(w.orderId);

        w.deliveryId = insertedId(
            m_db.write("INSERT INTO mt_delivery_info (id, client_id, client_address_id, client_phone_id, "
                       "order_id, phone, "
                       "address, district_name, obs, client_name, date_created, num_mesa) VALUES (NULL, " +
                       Sql::Int(clientId) + ", " + Sql::Int(addressId) + ", " + Sql::Int(phoneId) + ", " +
                       orderId + ", " + Sql::Text(phone) + ", " + Sql::Text(clientAddress) + ", " +
                       Sql::Text(Str(o, "district_name")) + ", " + Sql::Text(remark) + ", " +
                       Sql::Text(clientName) + ", " + nowLit + ", '')"),
            "SELECT MAX(id) AS id FROM mt_delivery_info WHERE order_id = " + orderId);

        QStringList items;
        for (const auto& v : rows) {
            const QJsonObject r = v.toObject();
            // One decimal literal serves the stock call, the cart row and any later restock, so
            // all three use the same amount.
            const QString qty = Sql::Decimal(Num(r, "cart_qty"));
            if (countStock) {
                // Stock is lowered per line while the values are gathered. The move is recorded
                // only after the call returns.
                m_db.write("CALL UPT_PROD_QTY(" + Sql::Int(Id(r, "cart_product_id")) + ", " + qty + ", '-')");
                w.stockMoved.push_back({Id(r, "cart_product_id"), qty});
            }
            // The rows are collected into one multi-row insert instead of one insert per line.
            items << "(NULL, " + orderId + ", " + nowLit + ", " + Sql::Int(Id(r, "cart_product_id")) + ", " +
                         Sql::Text(Str(r, "cart_description")) + ", " +
                         Sql::Decimal(Num(r, "cart_product_value")) + ", " + qty + ", " +
                         Sql::Decimal(Num(r, "cart_total")) + ")";
        }
        w.cartInserted = true;  // a refused multi-row insert may still have left rows behind
        m_db.write(
            "INSERT INTO mt_cart (id, order_id, date_created, product_id, descricao_produto, valor_unit, "
            "qtd, "
            "total) VALUES " +
            items.join(QStringLiteral(", ")));
    } catch (...) {
        // Nothing of a half-written order may reach the board; the temp order and the stage
        // stay, so the customer's next "1" writes it again, once.
        for (const auto& [productId, qty] : w.stockMoved)
            m_db.tryWrite("CALL UPT_PROD_QTY(" + Sql::Int(productId) + ", " + qty + ", '+')");
        // With no order id nothing was written to mt_order, so only the stock needs restoring.
        // Delivery info is deleted by order_id whether or not its insert finished.
        if (w.orderId > 0) {
            if (w.cartInserted) m_db.tryWrite("DELETE FROM mt_cart WHERE order_id = " + Sql::Int(w.orderId));
            m_db.tryWrite("DELETE FROM mt_delivery_info WHERE order_id = " + Sql::Int(w.orderId));
            m_db.tryWrite("DELETE FROM mt_order WHERE id = " + Sql::Int(w.orderId) +
                          " AND merchant_id = " + m);
        }
        throw;
    }

    // The temp order and its cart go only after the desk order is complete. A failure before this
    // point leaves them in place for the next "1".
    m_db.write("DELETE FROM mt_bot_order_temp WHERE id = " + Sql::Int(tempOrderId));
    m_db.write("DELETE FROM mt_bot_cart_temp WHERE order_id = " + Sql::Int(tempOrderId));
    return true;
}

}  // namespace ovreta::bot
