// Initial menu, category list and product list.
#include "bot/TBotEngine.h"

#include "data/Functions.h"
#include "data/JsonRows.h"
#include "data/Sql.h"
#include "data/SqlReply.h"

namespace ovreta::bot {

// Handles the reply to the opening menu. "1" hands over to the category list and returns that
// handler's stage. "2", "3" and "4" answer with phones, opening hours or payment methods and keep
// the chat here. Any other text, including the empty string other handlers pass to get a
// redisplay, resends the menu.
QString TBotEngine::ExecutaMenuInicial(const QString& AChatID, const QString& Mensagem) {
    const BotTexts& t = m_ctx->texts;
    if (Mensagem == QLatin1String("1")) return ExecutaCategoria(AChatID, QString());

    if (Mensagem == QLatin1String("2")) {
        const QString phone1 = m_ctx->merchant(QStringLiteral("phone1"));
        const QString phone2 = m_ctx->merchant(QStringLiteral("phone2"));
        // With no second phone only phone1 is shown; otherwise the two phones are separated by two
        // line breaks.
        const QString phones = phone2.isEmpty() ? phone1 : phone1 + kBr + kBr + phone2;
        QString text = t.FMsgFalarAtendente;
        text.replace(QStringLiteral("[telefones]"), phones);
        Send(AChatID, text);
    } else if (Mensagem == QLatin1String("3")) {
        Send(AChatID, m_ctx->merchant(QStringLiteral("opening_hours")));
    } else if (Mensagem == QLatin1String("4")) {
        // Lists only active payment methods and leaves out the one named 'A prazo', in the table's
        // first-column order.
        QJsonArray r = m_db.rows("SELECT * FROM mt_payment WHERE merchant_id = " + Merchant() +
                                 " AND active LIKE 'Sim' AND name NOT LIKE 'A prazo' ORDER BY 1 ASC");
        if (r.isEmpty()) {
            Send(AChatID, "Nenhum pagamento encontrado" + kBr + t.FMsgDivisor + kBr + kBr + t.FMsgVoltar);
        } else {
            QStringList lines;
            for (const auto& v : r) lines << "- " + JsonStr(v.toObject(), QStringLiteral("name"), QString());
            QString text = t.FMsgFormaPagamento;
            text.replace(QStringLiteral("[pagamentos]"), lines.join(kBr));
            Send(AChatID, text);
        }
    } else {
        Send(AChatID, t.FMsgMenuInicial);
    }
    return Stage::MenuInicial;
}

// An empty message lists the categories. "V" goes back. A number picks a category and lists its
// products. A non-number, or a number that yields no products, falls back to the category list
// through a call with an empty message, which always returns, so the recursion is one level deep.
QString TBotEngine::ExecutaCategoria(const QString& AChatID, const QString& Mensagem) {
    const BotTexts& t = m_ctx->texts;
    // A failed look-up counts as an order in progress: "V" then leads to the cart menu,
    // where nothing is lost.
    const bool hasOrder =
        m_db.raw("SELECT id FROM mt_bot_order_temp WHERE " + ChatWhere(AChatID)) != kSqlVazio;

    if (Mensagem.toUpper() == QLatin1String("V")) {
        if (hasOrder) return ExecutaMenuPosCompra(AChatID, QString());
        ExecutaMenuInicial(AChatID, QString());
        return Stage::MenuInicial;
    }

    // The numbers shown to the customer and the numbers matched against their reply must come from
    // the same column, either id or command, so the listing and the lookup below both read this
    // one flag.
    const bool byId = ListById();
    if (Mensagem.isEmpty()) {
        QJsonArray r =
            m_db.rows("SELECT * FROM mt_category WHERE active LIKE 'Sim' AND merchant_id = " + Merchant() +
                      (byId ? " ORDER BY id" : " ORDER BY command"));
        if (r.isEmpty()) {
            Send(AChatID,
                 QStringLiteral("Nenhuma categoria disponível") + kBr + t.FMsgDivisor + kBr + t.FMsgVoltar);
        } else {
            QStringList lines;
            for (const auto& v : r) {
                const QJsonObject row = v.toObject();
                // A category row lacking the chosen column is shown as option 0.
                const QString option = JsonStr(row, byId ? QStringLiteral("id") : QStringLiteral("command"),
                                               QStringLiteral("0"));
                lines << "*[" + option + "]* " + JsonStr(row, QStringLiteral("name"), QString());
            }
            Send(AChatID, Fill(t.FMsgMenuCategoria, {{QStringLiteral("[categorias]"), lines.join(kBr)}}));
        }
        return Stage::MenuCategoria;
    }

    // Text that is not a whole number, such as "abc", just redisplays the category list.
    const std::optional<qint64> option = Sql::ParseWholeNumber(Mensagem);
    if (!option) return ExecutaCategoria(AChatID, QString());

    const QString m = Merchant();
    QJsonArray r = m_db.rows(
        "SELECT DISTINCT mt_product.id AS product_id, mt_product.command AS product_command, "
        "mt_product.name AS product_name, mt_category.id AS category_id, mt_category.name AS category_name, "
        "mt_product.value AS product_value FROM mt_product INNER JOIN mt_category ON mt_category.id = "
        "mt_product.category_id WHERE mt_product.active LIKE 'Sim' AND mt_category.active LIKE 'Sim' "
        "AND mt_product.merchant_id = " +
        m + " AND mt_category.merchant_id = " + m +
        (m_ctx->setting(QStringLiteral("block_negative_stock")) == QLatin1String("s")
             ? " AND mt_product.qtd > 0"
             : "") +
        (byId ? " AND mt_category.id = " : " AND mt_category.command = ") + Sql::Int(*option) +
        (byId ? " ORDER BY product_id ASC" : " ORDER BY product_command ASC"));
    // An unknown category number or a category with no listable product ends here.
    if (r.isEmpty()) return ExecutaCategoria(AChatID, QString());

    const QJsonObject first = r.first().toObject();
    // Stores the category id, which ExecutaProduto's join on category_select relies on, and also
    // the number the customer typed.
    m_db.write("UPDATE mt_bot_interaction SET category_select = " +
               Sql::Int(JsonInt(first, QStringLiteral("category_id"), 0)) +
               ", cmd_catg_select = " + Sql::Int(*option) + " WHERE " + ChatWhere(AChatID));
    QStringList lines;
    for (const auto& v : r) {
        const QJsonObject row = v.toObject();
        const QString opt =
            JsonStr(row, byId ? QStringLiteral("product_id") : QStringLiteral("product_command"), QString());
        lines << "*[" + opt + "]* " + JsonStr(row, QStringLiteral("product_name"), QString()) + " (R$" +
                     FormatMoney(JsonFloat(row, QStringLiteral("product_value"), 0)) + ")";
    }
    Send(AChatID, Fill(t.FMsgMenuProduto, {{QStringLiteral("[nome_categoria]"),
                                            JsonStr(first, QStringLiteral("category_name"), QString())},
                                           {QStringLiteral("[produtos]"), lines.join(kBr)}}));
    return Stage::MenuProduto;
}

// Matches a typed product number within the category stored earlier. On success it records the
// product and moves on to asking for the quantity. "V" returns to the category list, and an empty
// message rebuilds this product list from the stored category choice.
QString TBotEngine::ExecutaProduto(const QString& AChatID, const QString& Mensagem) {
    if (Mensagem.toUpper() == QLatin1String("V")) return ExecutaCategoria(AChatID, QString());
    if (Mensagem.isEmpty()) return ExecutaCategoria(AChatID, StoredCategoryChoice(AChatID));

    const std::optional<qint64> option = Sql::ParseWholeNumber(Mensagem);
    // A non-number recurses once with an empty message, which redisplays the product list.
    if (!option) return ExecutaProduto(AChatID, QString());

    const QString m = Merchant();
    // The join on mt_bot_interaction.category_select limits the match to the category chosen for
    // this chat, so a valid number from another category finds nothing.
    QJsonArray r = m_db.rows(
        "SELECT mt_product.id AS id FROM mt_category, mt_product, mt_bot_interaction WHERE "
        "mt_product.category_id = mt_category.id AND mt_bot_interaction.category_select = mt_category.id "
        "AND " +
        ChatWhere(AChatID, QStringLiteral("mt_bot_interaction")) + " AND mt_product.active LIKE 'Sim' AND " +
        (ListById() ? "mt_product.id = " : "mt_product.command = ") + Sql::Int(*option) +
        " AND mt_product.merchant_id = " + m + " AND mt_category.merchant_id = " + m +
        (m_ctx->setting(QStringLiteral("block_negative_stock")) == QLatin1String("s")
             ? " AND mt_product.qtd > 0"
             : ""));
    // No match, including a product hidden by the stock rule, redisplays the list.
    if (r.isEmpty()) return ExecutaProduto(AChatID, QString());

    m_db.write("UPDATE mt_bot_interaction SET product_select = " +
               Sql::Int(JsonInt(r.first().toObject(), QStringLiteral("id"), 0)) +
               ", cmd_prod_select = " + Sql::Int(*option) + " WHERE " + ChatWhere(AChatID));
    // An empty message makes the quantity handler prompt, and its stage becomes this call's
    // result.
    return ExecutaQuantidade(AChatID, QString());
}

}  // namespace ovreta::bot
