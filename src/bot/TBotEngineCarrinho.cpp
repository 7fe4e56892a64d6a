// Quantity question, adding to the cart, the post-purchase menu and the cart view.
#include "bot/TBotEngine.h"

#include <cmath>
#include "data/Functions.h"
#include "data/JsonRows.h"
#include "data/Sql.h"
#include "data/SqlReply.h"

namespace ovreta::bot {

namespace {

// A quantity the customer may order: a regional decimal above zero, whole for "UN" products.
std::optional<double> ValidQuantity(const QString& text, const QString& typeUnit) {
    // "UN" products take only a whole count above zero, so "2" gives 2.0 while "1,5" or "0" is
    // refused.
    if (typeUnit == QLatin1String("UN")) {
        const std::optional<qint64> whole = Sql::ParseWholeNumber(text);
        if (!whole || *whole <= 0) return std::nullopt;
        return double(*whole);
    }
    const std::optional<double> q = Sql::ParseRegionalNumber(text);
    // The negated comparison also rejects NaN and isfinite drops infinities; e.g. "0,25" passes as
    // 0.25 while "0" or "-1" fails.
    if (!q || !(*q > 0) || !std::isfinite(*q)) return std::nullopt;
    return q;
}

}  // namespace

QJsonArray TBotEngine::CartLines(const QString& AChatID) const {
    // Cart lines of the chat's temp orders in cart id order, the same order
    // ExecutaVisualizaCarrinho uses to map an item number to a line.
    return m_db.rows(
        "SELECT mt_bot_cart_temp.id AS cart_id, mt_bot_cart_temp.qty AS cart_qty, "
        "mt_bot_cart_temp.description AS "
        "description, mt_bot_cart_temp.type_unit AS type_unit, mt_bot_cart_temp.product_value AS "
        "product_value, "
        "mt_bot_cart_temp.total AS cart_total FROM mt_bot_cart_temp INNER JOIN mt_bot_order_temp ON "
        "mt_bot_order_temp.id = mt_bot_cart_temp.order_id WHERE " +
        ChatWhere(AChatID, QStringLiteral("mt_bot_order_temp")) + " ORDER BY mt_bot_cart_temp.id");
}

QString TBotEngine::EmptyCartText() const {
    const BotTexts& t = m_ctx->texts;
    return QStringLiteral("*Meu carrinho* 🛒") + kBr + kBr + QStringLiteral("(Carrinho vazio)") + kBr +
           t.FMsgDivisor + kBr + kBr + QStringLiteral("*[C]* Continuar comprando") + kBr +
           QStringLiteral("*[F]* Finalizar pedido");
}

QString TBotEngine::CartListing(const QJsonArray& lines) const {
    // An empty cart falls back to EmptyCartText, which has no subtotal and no removal hint.
    if (lines.isEmpty()) return EmptyCartText();
    const BotTexts& t = m_ctx->texts;
    QString text = QStringLiteral("*Meu carrinho* 🛒");
    double sum = 0;
    int n = 0;
    for (const auto& v : lines) {
        const QJsonObject row = v.toObject();
        const double lineTotal = JsonFloat(row, QStringLiteral("cart_total"), 0);
        sum += lineTotal;
        // Item numbers start at 1 in query order, and the subtotal sums the stored line totals
        // rather than recomputing quantity times price; e.g. lines of 10 and 5.5 give 15.5.
        text += kBr + kBr + "*[" + QString::number(++n) + "]* " +
                JsonStr(row, QStringLiteral("description"), QString()) + kBr +
                CartQuantityText(JsonStr(row, QStringLiteral("type_unit"), QString()), row,
                                 QStringLiteral("cart_qty")) +
                " x " + FormatMoney(JsonFloat(row, QStringLiteral("product_value"), 0)) + " = " +
                FormatMoney(lineTotal);
    }
    text += kBr + kBr + "*Sub-Total: R$" + FormatMoney(sum) + "*" + kBr + t.FMsgDivisor + kBr + kBr +
            QStringLiteral("Para *remover* um produto do carrinho informe o número do item.") + kBr +
            t.FMsgDivisor + kBr + kBr + QStringLiteral("*[C]* Continuar comprando") + kBr +
            QStringLiteral("*[F]* Finalizar pedido");
    return text;
}

QString TBotEngine::ExecutaQuantidade(const QString& AChatID, const QString& Mensagem) {
    const BotTexts& t = m_ctx->texts;
    // "V" goes back to the product list of the category stored for this chat.
    if (Mensagem.toUpper() == QLatin1String("V"))
        return ExecutaCategoria(AChatID, StoredCategoryChoice(AChatID));

    const QString m = Merchant();
    const QString productQuery =
        "SELECT mt_product.id AS product_id, mt_product.name AS product_name, mt_product.type_unit AS "
        "product_type_unit, mt_product.value AS product_value, mt_bot_order_temp.id AS order_id, "
        "mt_bot_order_temp.subtotal AS order_subtotal, mt_bot_order_temp.delivery_fee AS order_delivery_fee "
        "FROM mt_bot_interaction INNER JOIN mt_product ON mt_product.id = mt_bot_interaction.product_select "
        "AND "
        "mt_product.merchant_id = " +
        m +
        " LEFT JOIN mt_bot_order_temp ON mt_bot_order_temp.number_whatsapp = "
        "mt_bot_interaction.number_whatsapp AND mt_bot_order_temp.merchant_id = " +
        m + " WHERE " + ChatWhere(AChatID, QStringLiteral("mt_bot_interaction")) +
        " ORDER BY mt_bot_order_temp.id";
    // The temp order is LEFT joined, so the row exists before any order does. firstRow throws when
    // the chat has no selected product of this merchant, which ends the message.
    QJsonObject row = m_db.firstRow(productQuery);
    const QString typeUnit = JsonStr(row, QStringLiteral("product_type_unit"), QString());
    // An empty message, as passed by another handler, only asks the question with the product's
    // name.
    const std::optional<double> q = Mensagem.isEmpty() ? std::nullopt : ValidQuantity(Mensagem, typeUnit);
    if (!q) {
        Send(AChatID,
             Fill(t.FMsgMenuQuantidade, {{QStringLiteral("[nome_produto]"),
                                          JsonStr(row, QStringLiteral("product_name"), QString())}}));
        return Stage::Quantidade;
    }

    qint64 orderId = JsonInt(row, QStringLiteral("order_id"), 0);
    // No temp order yet (order_id missing or 0): one is created with every money field at zero.
    if (orderId == 0) {
        const qint64 newId = m_db.write(
            "INSERT INTO mt_bot_order_temp (id, number_whatsapp, merchant_id, payment_id, address_id, "
            "date_created, "
            "type_out, remark, delivery_fee, subtotal, total, paid_out, change_money) VALUES (NULL, " +
            Sql::Text(AChatID) + ", " + m + ", 0, 0, " + Sql::DateTime(m_clock()) +
            ", '', '', 0, 0, 0, 0, 0)");
        // With an insert id, the fresh order's subtotal and fee are known to be zero and are
        // patched into the row; without one, the product query runs again to pick up the new
        // order.
        if (newId > 0) {
            orderId = newId;
            row.insert(QStringLiteral("order_subtotal"), QStringLiteral("0"));
            row.insert(QStringLiteral("order_delivery_fee"), QStringLiteral("0"));
        } else {
            row = m_db.firstRow(productQuery);
            orderId = JsonInt(row, QStringLiteral("order_id"), 0);
        }
    }

    const double price = JsonFloat(row, QStringLiteral("product_value"), 0);
    // E.g. quantity 1.5 at price 10 gives a line of 15; with an order subtotal of 20 and a fee of
    // 5, the order becomes subtotal 35 and total 40.
    const double lineTotal = *q * price;
    const double subtotal = JsonFloat(row, QStringLiteral("order_subtotal"), 0) + lineTotal;
    const double total = subtotal + JsonFloat(row, QStringLiteral("order_delivery_fee"), 0);

    // The line stores the product's name, unit and price as read now, and the cart listing reads
    // these stored copies.
    m_db.write(
        "INSERT INTO mt_bot_cart_temp (id, order_id, description, type_unit, qty, product_id, product_value, "
        "total) VALUES (NULL, " +
        Sql::Int(orderId) + ", " + Sql::Text(JsonStr(row, QStringLiteral("product_name"), QString())) + ", " +
        Sql::Text(typeUnit) + ", " + Sql::Decimal(*q) + ", " +
        Sql::Int(JsonInt(row, QStringLiteral("product_id"), 0)) + ", " + Sql::Decimal(price) + ", " +
        Sql::Decimal(lineTotal) + ")");
    // Subtotal and total come from the row read before the insert plus this line, not from
    // re-summing the cart lines.
    m_db.write("UPDATE mt_bot_order_temp SET subtotal = " + Sql::Decimal(subtotal) +
               ", total = " + Sql::Decimal(total) + " WHERE id = " + Sql::Int(orderId));
    Send(AChatID, t.FMsgProdAdd + kBr + t.FMsgDivisor + kBr + kBr + t.FMsgMenuPosCompra);
    return Stage::MenuPosCompra;
}

QString TBotEngine::ExecutaMenuPosCompra(const QString& AChatID, const QString& Mensagem) {
    const BotTexts& t = m_ctx->texts;
    const QString up = Mensagem.toUpper();
    // The cart view is shown, and the stage is set to MenuVisualizaCarrinho whatever that call
    // returned.
    if (up == QLatin1String("V")) {
        ExecutaVisualizaCarrinho(AChatID, QString());
        return Stage::MenuVisualizaCarrinho;
    }
    // The empty text makes ExecutaCategoria show the category menu.
    if (up == QLatin1String("C")) return ExecutaCategoria(AChatID, QString());
    if (up == QLatin1String("F")) {
        QJsonArray ids = m_db.rows(
            "SELECT mt_bot_cart_temp.id AS cart_id FROM mt_bot_cart_temp INNER JOIN mt_bot_order_temp ON "
            "mt_bot_order_temp.id = mt_bot_cart_temp.order_id WHERE " +
            ChatWhere(AChatID, QStringLiteral("mt_bot_order_temp")) + " ORDER BY mt_bot_cart_temp.id");
        // Finishing needs at least one cart line; otherwise the menu is repeated and the stage
        // stays.
        if (ids.isEmpty()) {
            Send(AChatID, QStringLiteral("Seu carrinho está vazio! Adicione produtos ao seu carrinho para "
                                         "prosseguir com seu pedido.") +
                              kBr + t.FMsgDivisor + kBr + kBr + t.FMsgMenuPosCompra);
            return Stage::MenuPosCompra;
        }
        const QString name = RegisteredClientName(AChatID);
        // A registered client skips the name question: the stored name goes to the name handler as
        // if it had been typed.
        if (!name.isEmpty()) return ExecutaCadastroNomeCliente(AChatID, name);
        Send(AChatID, Fill(t.FMsgSolicitaNomeCliente));
        return Stage::CadastraNomeCliente;
    }
    // Any other answer repeats the menu and keeps the stage.
    Send(AChatID, t.FMsgMenuPosCompra);
    return Stage::MenuPosCompra;
}

QString TBotEngine::ExecutaVisualizaCarrinho(const QString& AChatID, const QString& Mensagem) {
    const QString up = Mensagem.toUpper();
    // "C" and "F" are passed to the post-purchase menu, so the cart view accepts the same
    // commands.
    if (up == QLatin1String("C") || up == QLatin1String("F")) return ExecutaMenuPosCompra(AChatID, Mensagem);

    const std::optional<qint64> n = Sql::ParseWholeNumber(Mensagem);
    if (n && *n >= 1) {
        QJsonArray ids = m_db.rows(
            "SELECT mt_bot_cart_temp.id AS cart_id FROM mt_bot_cart_temp INNER JOIN mt_bot_order_temp ON "
            "mt_bot_order_temp.id = mt_bot_cart_temp.order_id WHERE " +
            ChatWhere(AChatID, QStringLiteral("mt_bot_order_temp")) + " ORDER BY mt_bot_cart_temp.id");
        // Numbers above the line count fall through to a plain redisplay; e.g. "2" with three
        // lines picks the second by cart id order.
        if (*n <= ids.size()) {
            const QString cartId =
                Sql::Int(JsonInt(ids.at(int(*n - 1)).toObject(), QStringLiteral("cart_id"), 0));
            // Re-reads the chosen line with its order, limited to this merchant; firstRow throws
            // if the line has gone.
            const QJsonObject line = m_db.firstRow(
                "SELECT mt_bot_cart_temp.total AS cart_total, mt_bot_order_temp.id AS order_id, "
                "mt_bot_order_temp.subtotal "
                "AS order_subtotal, mt_bot_order_temp.total AS order_total FROM mt_bot_cart_temp INNER JOIN "
                "mt_bot_order_temp ON mt_bot_order_temp.id = mt_bot_cart_temp.order_id WHERE "
                "mt_bot_cart_temp.id = " +
                cartId + " AND mt_bot_order_temp.merchant_id = " + Merchant());
            const double lineTotal = JsonFloat(line, QStringLiteral("cart_total"), 0);
            // The order is reduced by the line total before the line is deleted; e.g. a 15 line on
            // subtotal 35 and total 40 leaves 20 and 25.
            m_db.write(
                "UPDATE mt_bot_order_temp SET subtotal = " +
                Sql::Decimal(JsonFloat(line, QStringLiteral("order_subtotal"), 0) - lineTotal) +
                ", total = " + Sql::Decimal(JsonFloat(line, QStringLiteral("order_total"), 0) - lineTotal) +
                " WHERE id = " + Sql::Int(JsonInt(line, QStringLiteral("order_id"), 0)));
            m_db.write("DELETE FROM mt_bot_cart_temp WHERE id = " + cartId);
            const BotTexts& t = m_ctx->texts;
            // The listing is read after the delete, so it shows the remaining lines renumbered
            // from 1.
            Send(AChatID, QStringLiteral("Item removido com sucesso 👏") + kBr + t.FMsgDivisor + kBr + kBr +
                              CartListing(CartLines(AChatID)));
            return Stage::MenuVisualizaCarrinho;
        }
    }
    // Anything else, including the empty text from other handlers, just shows the cart.
    Send(AChatID, CartListing(CartLines(AChatID)));
    return Stage::MenuVisualizaCarrinho;
}

}  // namespace ovreta::bot
