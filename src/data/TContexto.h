#pragma once
// The establishment's context a logged-in desk and the bot read: merchant code, settings,
// establishment row and the bot's texts. Loaded once, then shared as an immutable snapshot;
// a settings save builds a new snapshot and replaces the old one.
#include "data/TDataset.h"
#include "data/TTabelas.h"
#include <QPair>
#include <QString>
#include <QVector>
#include <memory>

namespace ovreta {

// The 29 templates of mt_bot_message_default, in load order, plus the two fixed texts.
struct BotTexts {
    QString FMsgApresentacao, FMsgMenuInicial, FMensagemFinal, FMsgProdAdd, FMsgMenuPosCompra,
        FMsgSolicitaNomeCliente, FMsgConfirmaNomeCliente, MsgMenuTipoRetirada, MsgMenuBairro,
        MsgMenuConfirmaEndereco, MsgMenuCadastroEndereco, FMsgMenuPagamento, FMsgMenuConfirmaTroco,
        FMsgMenuCadastraTroco, FMsgMenuObservacao, FMsgMenuConfirmaPedido, FMsgMenuCategoria,
        FMsgMenuProduto, FMsgMenuQuantidade, FMsgPedidoConfirmado, FMsgPedidoCancelado,
        FMsgFalarAtendente, FCardapioDiario, FMsgFormaPagamento, FMsgStatusPreparo, FMsgStatusPronto,
        FMsgStatusSaiuEntrega, FMsgStatusEntregue, FMsgStatusCancelado;
    QString FMsgDivisor;  // "==============================", replaces [div]
    QString FMsgVoltar;   // "*[V]* Voltar", replaces [voltar]

    // Column name of mt_bot_message_default -> member, in load order.
    static const QVector<QPair<QString, QString BotTexts::*>>& columns();
};

// Loads the merchant's templates (SELECT * FROM mt_bot_message_default ...). Throws SqlError
// when the reply is a sentinel, does not parse or has no row.
BotTexts LoadBotTexts(const TTabelas& db, qint64 merchantId);

// Fills a template: each placeholder in the given order, every occurrence, exact letter case;
// a value put in is never searched again. "[div]" and "[voltar]" go last.
QString FillTemplate(const QString& tmpl, const QVector<QPair<QString, QString>>& values,
                     const BotTexts& texts);

struct TContexto {
    qint64 FMerchantID = 0;
    TDataset mt_settings = Tables::mt_settings();  // the establishment's settings row
    TDataset mt_merchant = Tables::mt_merchant();  // the establishment row
    QString services;                              // mt_merchant.services (not a working-table field)
    BotTexts texts;

    QString setting(const QString& column) const { return mt_settings.asString(column); }
    QString merchant(const QString& column) const { return mt_merchant.asString(column); }
};
using ContextSnapshot = std::shared_ptr<const TContexto>;

// Loads settings, establishment and templates of a merchant (no operator). Returns kSqlErro
// on a failed or broken reply, kSqlVazio when a row is missing, otherwise the empty text and
// fills out. Never throws.
QString LoadMerchantContext(const TTabelas& db, qint64 merchantId, TContexto& out);

}  // namespace ovreta
