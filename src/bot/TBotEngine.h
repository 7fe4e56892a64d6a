#pragma once
// The conversation engine: one incoming customer message in, the bot's texts out, the chat's
// stage kept on the server (mt_bot_interaction) so a conversation survives restarts.
//
// UI-free and single-threaded: the owner calls it from one thread at a time (the bot worker,
// the headless runner or a test). Nothing is shared between messages except what is stored on
// the server, so the context snapshot can be swapped between two messages.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include "bot/BotDb.h"
#include "data/TContexto.h"

namespace ovreta::bot {

// Delivers one text to a chat (the gateway's Send, possibly hopping threads).
using SendFunction = std::function<void(const QString& chatId, const QString& text)>;
// "Now", for the time stamps the bot writes.
using ClockFunction = std::function<QDateTime()>;
// Waits the greeting pause; the bot worker makes it interruptible so shutdown is quick.
using SleepFunction = std::function<void(int ms)>;

// The stages a conversation can be stored in.
namespace Stage {
inline const QString Neutro = QStringLiteral("neutro");
inline const QString MenuInicial = QStringLiteral("menu_inicial");
inline const QString MenuCategoria = QStringLiteral("menu_categoria");
inline const QString MenuProduto = QStringLiteral("menu_produto");
inline const QString Quantidade = QStringLiteral("quantidade");
inline const QString MenuPosCompra = QStringLiteral("menu_pos_compra");
inline const QString MenuVisualizaCarrinho = QStringLiteral("menu_visualiza_carrinho");
inline const QString CadastraNomeCliente = QStringLiteral("cadastra_nome_cliente");
inline const QString MenuTipoRetirada = QStringLiteral("menu_tipo_retirada");
inline const QString MenuConfirmaEndereco = QStringLiteral("menu_confirma_endereco");
inline const QString MenuBairro = QStringLiteral("menu_bairro");
inline const QString CadastraEnderecoCliente = QStringLiteral("cadastra_endereco_cliente");
inline const QString MenuPagamento = QStringLiteral("menu_pagamento");
inline const QString MenuCadastraTroco = QStringLiteral("menu_cadastra_troco");
inline const QString MenuObservacao = QStringLiteral("menu_observacao");
inline const QString MenuConfirmaPedido = QStringLiteral("menu_confirma_pedido");
}  // namespace Stage

// What became of one message.
struct BotOutcome {
    enum class Kind {
        Stored,     // handled; `stage` is the stage now stored
        Duplicate,  // same time stamp as the last handled message: nothing sent, nothing stored
        Failed,     // a statement failed; texts already sent stay sent, the stage is unchanged
        Off,        // bot_power is not "s": the message was only marked read
    };
    Kind kind = Kind::Failed;
    QString stage;  // Stored: the new stage; otherwise the stage found (may be empty)
    QString error;  // Failed: why, for logs and the runner; never shown to the customer
};

class TBotEngine {
  public:
    TBotEngine(const TTabelas& db, SendFunction send, ContextSnapshot ctx, ClockFunction clock = {},
               int greetingDelayMs = 2000, SleepFunction sleep = {});

    void setContext(ContextSnapshot ctx) { m_ctx = std::move(ctx); }
    const ContextSnapshot& context() const { return m_ctx; }
    void setGreetingDelayMs(int ms) { m_greetingDelayMs = ms; }
    void setStatementObserver(StatementObserver o) { m_db.setObserver(std::move(o)); }

    // Handles one incoming message of a private chat. Never throws.
    BotOutcome AutoResposta(const QString& AChatID, const QString& AMessageBody, const QString& AMessageT);
    // The stage stored for a chat ("" when the chat has none). Throws SqlError.
    QString StoredStage(const QString& AChatID) const;
    // The last message time stamp handled in a chat ("" when none). Throws SqlError.
    QString StoredMessageId(const QString& AChatID) const;

    // Stage handlers: the customer's message in, the next stage out. Another handler passes
    // the empty text to have the menu shown. They throw SqlError when a statement fails.
    QString ExecutaMenuInicial(const QString& AChatID, const QString& Mensagem);
    QString ExecutaCategoria(const QString& AChatID, const QString& Mensagem);
    QString ExecutaProduto(const QString& AChatID, const QString& Mensagem);
    QString ExecutaQuantidade(const QString& AChatID, const QString& Mensagem);
    QString ExecutaMenuPosCompra(const QString& AChatID, const QString& Mensagem);
    QString ExecutaVisualizaCarrinho(const QString& AChatID, const QString& Mensagem);
    QString ExecutaCadastroNomeCliente(const QString& AChatID, const QString& Mensagem);
    QString ExecutaMenuTipoRetirada(const QString& AChatID, const QString& Mensagem);
    QString ExecutaMenuConfirmaEndereco(const QString& AChatID, const QString& Mensagem);
    QString ExecutaMenuBairro(const QString& AChatID, const QString& Mensagem);
    QString ExecutaMenuCadastroEndereco(const QString& AChatID, const QString& Mensagem);
    QString ExecutaMenuPagamento(const QString& AChatID, const QString& Mensagem);
    QString ExecutaMenuCadastraTroco(const QString& AChatID, const QString& Mensagem);
    QString ExecutaMenuObservacao(const QString& AChatID, const QString& Mensagem);
    QString ExecutaMenuConfirmaPedido(const QString& AChatID, const QString& Mensagem);

  private:
    using Handler = QString (TBotEngine::*)(const QString&, const QString&);
    static Handler HandlerOf(const QString& stage);

    QString Saudacao(const QString& AChatID);
    QString Cancelamento(const QString& AChatID);

    // Pieces shared by several stages.
    void Send(const QString& AChatID, const QString& text);
    QString Fill(const QString& tmpl, const QVector<QPair<QString, QString>>& values = {}) const;
    bool ListById() const;     // bot_list_command "s"
    QString Merchant() const;  // the merchant code as a literal
    QString ChatWhere(const QString& AChatID, const QString& table = {}) const;
    QString TempOrderField(const QString& AChatID, const QString& column) const;  // subquery
    QString RegisteredClientName(const QString& AChatID) const;                   // "" when not registered
    QString StoredCategoryChoice(const QString& AChatID) const;
    qint64 TempOrderId(const QString& AChatID) const;  // throws when there is none
    QJsonArray CartLines(const QString& AChatID) const;
    QString CartListing(const QJsonArray& lines) const;
    QString EmptyCartText() const;
    QString PaymentList(const QString& AChatID);
    bool ConfirmaPedido(const QString& AChatID, const QDateTime& now);

    BotDb m_db;
    SendFunction m_send;
    ContextSnapshot m_ctx;
    ClockFunction m_clock;
    int m_greetingDelayMs;
    SleepFunction m_sleep;
};

// A line break inside a bot text: the two characters backslash and n.
inline const QString kBr = QStringLiteral("\\n");

// The quantity text of a cart line: "UN" lines as the reply wrote it, others as "#,0.000".
QString CartQuantityText(const QString& typeUnit, const QJsonObject& row, const QString& column);

}  // namespace ovreta::bot
