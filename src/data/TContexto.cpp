/*
 * Loads an establishment's context and bot texts from the server, and fills message templates.
 * columns pairs each template column with a pointer to its BotTexts member, so LoadBotTexts fills
 * every member in one loop over the first reply row. LoadMerchantContext runs its reads in order
 * (settings, establishment, templates), stops at the first sentinel, and writes the caller's
 * TContexto only after all of them succeed. FillTemplate splits the text into pieces marked as
 * template or inserted value, so substituted text is never searched again.
 */
#include "data/TContexto.h"

#include "data/JsonRows.h"
#include "data/Sql.h"
#include "data/SqlReply.h"

namespace ovreta {

const QVector<QPair<QString, QString BotTexts::*>>& BotTexts::columns() {
    // Built once, on the first call. A new template needs both a member in BotTexts and a row
    // here; a column the reply lacks reads as empty text.
    static const QVector<QPair<QString, QString BotTexts::*>> cols = {
        {QStringLiteral("msg_apresentacao"), &BotTexts::FMsgApresentacao},
        {QStringLiteral("msg_menu_inicial"), &BotTexts::FMsgMenuInicial},
        {QStringLiteral("msg_final"), &BotTexts::FMensagemFinal},
        {QStringLiteral("msg_produto_add"), &BotTexts::FMsgProdAdd},
        {QStringLiteral("msg_menu_pos_compra"), &BotTexts::FMsgMenuPosCompra},
        {QStringLiteral("msg_solicita_nome_cliente"), &BotTexts::FMsgSolicitaNomeCliente},
        {QStringLiteral("msg_confirma_nome_cliente"), &BotTexts::FMsgConfirmaNomeCliente},
        {QStringLiteral("msg_menu_tipo_retirada"), &BotTexts::MsgMenuTipoRetirada},
        {QStringLiteral("msg_menu_bairro"), &BotTexts::MsgMenuBairro},
        {QStringLiteral("msg_menu_confirma_endereco"), &BotTexts::MsgMenuConfirmaEndereco},
        {QStringLiteral("msg_menu_cadastro_endereco"), &BotTexts::MsgMenuCadastroEndereco},
        {QStringLiteral("msg_menu_pagamento"), &BotTexts::FMsgMenuPagamento},
        {QStringLiteral("msg_menu_confirma_troco"), &BotTexts::FMsgMenuConfirmaTroco},
        {QStringLiteral("msg_menu_cadastra_troco"), &BotTexts::FMsgMenuCadastraTroco},
        {QStringLiteral("msg_menu_observacao"), &BotTexts::FMsgMenuObservacao},
        {QStringLiteral("msg_menu_confirma_pedido"), &BotTexts::FMsgMenuConfirmaPedido},
        {QStringLiteral("msg_menu_categoria"), &BotTexts::FMsgMenuCategoria},
        {QStringLiteral("msg_menu_produto"), &BotTexts::FMsgMenuProduto},
        {QStringLiteral("msg_menu_quantidade"), &BotTexts::FMsgMenuQuantidade},
        {QStringLiteral("msg_pedido_confirmado"), &BotTexts::FMsgPedidoConfirmado},
        {QStringLiteral("msg_pedido_cancelado"), &BotTexts::FMsgPedidoCancelado},
        {QStringLiteral("msg_falar_atendente"), &BotTexts::FMsgFalarAtendente},
        {QStringLiteral("cardapio_diario"), &BotTexts::FCardapioDiario},
        {QStringLiteral("msg_forma_pagamento"), &BotTexts::FMsgFormaPagamento},
        {QStringLiteral("msg_status_em_preparo"), &BotTexts::FMsgStatusPreparo},
        {QStringLiteral("msg_status_pronto"), &BotTexts::FMsgStatusPronto},
        {QStringLiteral("msg_status_saiu_entrega"), &BotTexts::FMsgStatusSaiuEntrega},
        {QStringLiteral("msg_status_entregue"), &BotTexts::FMsgStatusEntregue},
        {QStringLiteral("msg_status_cancelado"), &BotTexts::FMsgStatusCancelado},
    };
    return cols;
}

BotTexts LoadBotTexts(const TTabelas& db, qint64 merchantId) {
    const QString reply =
        db.InjectSQL(QStringLiteral("SELECT * FROM mt_bot_message_default WHERE merchant_id = ") +
                     Sql::Int(merchantId));
    // FirstRow would also throw on a sentinel, but with a message about the reply rather than the
    // establishment.
    if (reply == kSqlErro || reply == kSqlVazio)
        throw SqlError("bot texts: no row for the establishment");
    const QJsonObject row = FirstRow(reply);
    BotTexts texts;
    for (const auto& [column, member] : BotTexts::columns())
        texts.*member = JsonStr(row, column, QString());
    // Fixed in the program, set only once the templates loaded.
    texts.FMsgDivisor = QString(30, QLatin1Char('='));
    texts.FMsgVoltar = QStringLiteral("*[V]* Voltar");
    return texts;
}

QString FillTemplate(const QString& tmpl, const QVector<QPair<QString, QString>>& values,
                     const BotTexts& texts) {
    QVector<QPair<QString, QString>> all = values;
    // Appended after the caller's pairs, so these two are replaced last. A caller pair for the
    // same placeholder would already have replaced every occurrence.
    all.append({QStringLiteral("[div]"), texts.FMsgDivisor});
    all.append({QStringLiteral("[voltar]"), texts.FMsgVoltar});

    // Replace placeholder by placeholder, but only in the parts of the text that still come from
    // the template: a customer's name containing "[div]" must arrive as typed.
    struct Piece {
        QString text;
        bool fromTemplate;
    };
    // Trace: "Olá [nome][div]" with [nome] = "Ana [div]" gives the pieces "Olá " (template), "Ana
    // [div]" (value) and "[div]" (template). The [div] pass then replaces only the last piece, so
    // the output is "Olá Ana [div]" followed by the divisor.
    QVector<Piece> pieces{{tmpl, true}};
    for (const auto& [placeholder, value] : all) {
        // An empty placeholder would match at every position without moving from forward, so it is
        // skipped.
        if (placeholder.isEmpty()) continue;
        QVector<Piece> next;
        for (const Piece& piece : pieces) {
            if (!piece.fromTemplate) {
                next.append(piece);
                continue;
            }
            qsizetype from = 0;
            for (;;) {
                const qsizetype at = piece.text.indexOf(placeholder, from, Qt::CaseSensitive);
                if (at < 0) {
                    // The rest after the last match, possibly empty, stays template text so later
                    // placeholders can still be found in it.
                    next.append({piece.text.mid(from), true});
                    break;
                }
                next.append({piece.text.mid(from, at - from), true});
                next.append({value, false});
                // Searching resumes after the replaced placeholder, so the inserted value is never
                // scanned in this pass.
                from = at + placeholder.size();
            }
        }
        pieces = std::move(next);
    }
    QString out;
    for (const Piece& piece : pieces) out += piece.text;
    return out;
}

QString LoadMerchantContext(const TTabelas& db, qint64 merchantId, TContexto& out) {
    try {
        // Built in a local so that out stays untouched when any step returns early or throws.
        TContexto ctx;
        ctx.FMerchantID = merchantId;

        QString reply = db.InjectSQL(QStringLiteral("SELECT * FROM mt_settings WHERE merchant_id = ") +
                                     Sql::Int(merchantId));
        if (reply == kSqlErro || reply == kSqlVazio) return reply;
        TTabelas::JsonToDataset(ctx.mt_settings, reply);
        // A reply that loads no row into the dataset also counts as a missing row.
        if (ctx.mt_settings.isEmpty()) return kSqlVazio;

        reply = db.InjectSQL(QStringLiteral("SELECT * FROM mt_merchant WHERE id = ") + Sql::Int(merchantId));
        if (reply == kSqlErro || reply == kSqlVazio) return reply;
        TTabelas::JsonToDataset(ctx.mt_merchant, reply);
        if (ctx.mt_merchant.isEmpty()) return kSqlVazio;
        // services is not a field of the working table; the bot needs it for the departure menu.
        ctx.services = JsonStr(FirstRow(reply), QStringLiteral("services"), QString());

        // LoadBotTexts throws SqlError instead of returning a sentinel; the catch below turns that
        // into kSqlErro.
        ctx.texts = LoadBotTexts(db, merchantId);
        out = std::move(ctx);
        return QString();
    } catch (const std::exception&) {
        return kSqlErro;
    }
}

}  // namespace ovreta
