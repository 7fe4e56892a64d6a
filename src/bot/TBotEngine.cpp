/*
 * AutoResposta drives one message. It reads the chat's mt_bot_interaction row, picks a handler by
 * the stored stage through HandlerOf, and lets that handler send texts and return the next stage.
 * It then writes that stage and the message time stamp back. Saudacao and Cancelamento cover a
 * fresh start and "CANCELAR" outside the handler table. The helpers build the SQL fragments all
 * stages share, with ChatWhere scoping each query to one chat of one merchant. Any exception
 * raised below AutoResposta is caught there and becomes a Failed outcome.
 */
#include "bot/TBotEngine.h"

#include <QHash>
#include <QThread>
#include "data/Functions.h"
#include "data/JsonRows.h"
#include "data/Sql.h"
#include "data/SqlReply.h"

namespace ovreta::bot {

// Empty clock and sleep functions are replaced by the wall clock and a blocking QThread::msleep,
// so tests can inject both while other callers leave them out.
TBotEngine::TBotEngine(const TTabelas& db, SendFunction send, ContextSnapshot ctx, ClockFunction clock,
                       int greetingDelayMs, SleepFunction sleep)
    : m_db(db),
      m_send(std::move(send)),
      m_ctx(std::move(ctx)),
      m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); }),
      m_greetingDelayMs(greetingDelayMs),
      m_sleep(sleep ? std::move(sleep) : [](int ms) { QThread::msleep(ulong(ms)); }) {}

// ---------------------------------------------------------------- shared pieces

void TBotEngine::Send(const QString& AChatID, const QString& text) {
    // An empty send function drops the text silently, so the engine can run without a gateway.
    if (m_send) m_send(AChatID, text);
}

QString TBotEngine::Fill(const QString& tmpl, const QVector<QPair<QString, QString>>& values) const {
    return FillTemplate(tmpl, values, m_ctx->texts);
}

bool TBotEngine::ListById() const {
    // The value "s" selects the id columns (category_select) over the command columns
    // (cmd_catg_select); any other value, empty included, selects the command ones.
    return m_ctx->setting(QStringLiteral("bot_list_command")) == QLatin1String("s");
}

QString TBotEngine::Merchant() const { return Sql::Int(m_ctx->FMerchantID); }

QString TBotEngine::ChatWhere(const QString& AChatID, const QString& table) const {
    // With a table such as "mt_bot_order_temp" the columns become
    // "mt_bot_order_temp.number_whatsapp"; joins need this when both tables hold those columns.
    const QString p = table.isEmpty() ? QString() : table + '.';
    return p + "number_whatsapp = " + Sql::Text(AChatID) + " AND " + p + "merchant_id = " + Merchant();
}

QString TBotEngine::TempOrderField(const QString& AChatID, const QString& column) const {
    // A parenthesised scalar subquery for embedding elsewhere; LIMIT 1 keeps it to the lowest-id
    // temp order when the chat has several.
    return "(SELECT " + column + " FROM mt_bot_order_temp WHERE " + ChatWhere(AChatID) +
           " ORDER BY id LIMIT 1)";
}

QString TBotEngine::RegisteredClientName(const QString& AChatID) const {
    // The phone is matched with LIKE against what ChatIdToPhone makes of the chat id; when several
    // clients match, ORDER BY makes the lowest id win.
    QJsonArray r = m_db.rows(
        "SELECT mt_client.name AS client_name FROM mt_client INNER JOIN mt_client_phone ON "
        "mt_client_phone.client_id = mt_client.id WHERE mt_client.merchant_id = " +
        Merchant() + " AND mt_client_phone.phone LIKE " + Sql::LikeText(ChatIdToPhone(AChatID)) +
        " ORDER BY mt_client.id");
    if (r.isEmpty()) return {};
    return JsonStr(r.first().toObject(), QStringLiteral("client_name"), QString());
}

QString TBotEngine::StoredCategoryChoice(const QString& AChatID) const {
    const QString column = ListById() ? QStringLiteral("category_select") : QStringLiteral("cmd_catg_select");
    QJsonArray r = m_db.rows("SELECT " + column + " FROM mt_bot_interaction WHERE " + ChatWhere(AChatID));
    // "0" means no stored choice, both when the chat has no row and when the column is absent.
    if (r.isEmpty()) return QStringLiteral("0");
    return JsonStr(r.first().toObject(), column, QStringLiteral("0"));
}

qint64 TBotEngine::TempOrderId(const QString& AChatID) const {
    // firstRow throws SqlError when the chat has no temp order, which stops the handler; with
    // several, the lowest id is taken.
    QJsonObject row =
        m_db.firstRow("SELECT id FROM mt_bot_order_temp WHERE " + ChatWhere(AChatID) + " ORDER BY id");
    return JsonInt(row, QStringLiteral("id"), 0);
}

QString CartQuantityText(const QString& typeUnit, const QJsonObject& row, const QString& column) {
    // "UN" lines keep the reply's own text, so a count such as "3" shows without decimals.
    if (typeUnit == QLatin1String("UN")) return JsonStr(row, column, QString());
    return FormatQuantity(JsonFloat(row, column, 0));
}

// ---------------------------------------------------------------- dispatcher

TBotEngine::Handler TBotEngine::HandlerOf(const QString& stage) {
    // Built once on first use; a stage missing here, Neutro included, yields nullptr, which
    // AutoResposta treats as a fresh start.
    static const QHash<QString, Handler> handlers = {
        {Stage::MenuInicial, &TBotEngine::ExecutaMenuInicial},
        {Stage::MenuCategoria, &TBotEngine::ExecutaCategoria},
        {Stage::MenuProduto, &TBotEngine::ExecutaProduto},
        {Stage::Quantidade, &TBotEngine::ExecutaQuantidade},
        {Stage::MenuPosCompra, &TBotEngine::ExecutaMenuPosCompra},
        {Stage::MenuVisualizaCarrinho, &TBotEngine::ExecutaVisualizaCarrinho},
        {Stage::CadastraNomeCliente, &TBotEngine::ExecutaCadastroNomeCliente},
        {Stage::MenuTipoRetirada, &TBotEngine::ExecutaMenuTipoRetirada},
        {Stage::MenuConfirmaEndereco, &TBotEngine::ExecutaMenuConfirmaEndereco},
        {Stage::MenuBairro, &TBotEngine::ExecutaMenuBairro},
        {Stage::CadastraEnderecoCliente, &TBotEngine::ExecutaMenuCadastroEndereco},
        {Stage::MenuPagamento, &TBotEngine::ExecutaMenuPagamento},
        {Stage::MenuCadastraTroco, &TBotEngine::ExecutaMenuCadastraTroco},
        {Stage::MenuObservacao, &TBotEngine::ExecutaMenuObservacao},
        {Stage::MenuConfirmaPedido, &TBotEngine::ExecutaMenuConfirmaPedido},
    };
    return handlers.value(stage, nullptr);
}

QString TBotEngine::StoredStage(const QString& AChatID) const {
    QJsonArray r = m_db.rows("SELECT stage FROM mt_bot_interaction WHERE " + ChatWhere(AChatID));
    return r.isEmpty() ? QString() : JsonStr(r.first().toObject(), QStringLiteral("stage"), QString());
}

QString TBotEngine::StoredMessageId(const QString& AChatID) const {
    QJsonArray r = m_db.rows("SELECT message_id FROM mt_bot_interaction WHERE " + ChatWhere(AChatID));
    return r.isEmpty() ? QString() : JsonStr(r.first().toObject(), QStringLiteral("message_id"), QString());
}

BotOutcome TBotEngine::AutoResposta(const QString& AChatID, const QString& AMessageBody,
                                    const QString& AMessageT) {
    BotOutcome out;
    try {
        const QString now = Sql::DateTime(m_clock());
        // When several rows match, only the first is used.
        QJsonArray found = m_db.rows("SELECT * FROM mt_bot_interaction WHERE " + ChatWhere(AChatID));
        const bool hasRow = !found.isEmpty();
        QString stage;
        if (hasRow) {
            const QJsonObject row = found.first().toObject();
            stage = JsonStr(row, QStringLiteral("stage"), QString());
            out.stage = stage;
            // The message time stamp serves as a dedupe key: a redelivery of the last handled
            // message is reported as Duplicate, with nothing sent or written.
            if (JsonStr(row, QStringLiteral("message_id"), QString()) == AMessageT) {
                out.kind = BotOutcome::Kind::Duplicate;
                return out;
            }
        }

        // A stage nobody knows (written by hand, or by an older program) cannot be resumed;
        // treating it as a finished conversation gets the customer a fresh greeting instead of
        // silence.
        const Handler handler = HandlerOf(stage);
        QString next;
        // "CANCELAR" is only honoured once a resumable stage exists; in a fresh conversation the
        // word just brings the greeting.
        if (stage.isEmpty() || stage == Stage::Neutro || !handler)
            next = Saudacao(AChatID);
        else if (AMessageBody.toUpper() == QLatin1String("CANCELAR"))
            next = Cancelamento(AChatID);
        else
            next = (this->*handler)(AChatID, AMessageBody);

        // The row's existence, not its stage text, decides between update and insert: a row
        // whose stage was blanked must not gain a twin that hides it.
        if (hasRow) {
            // Runs only after the handler returned, so an SqlError thrown inside a handler skips
            // this write and leaves the previous stage stored.
            m_db.raw("UPDATE mt_bot_interaction SET last_modified = " + now + ", stage = " + Sql::Text(next) +
                     ", message_id = " + Sql::Text(AMessageT) + " WHERE " + ChatWhere(AChatID));
        } else {
            // A new row starts with zeroed selections and empty name and address; the NULL id lets
            // the server assign the key.
            m_db.raw(
                "INSERT INTO mt_bot_interaction (id, message_id, merchant_id, district_id, "
                "category_select, cmd_catg_select, product_select, cmd_prod_select, "
                "number_whatsapp, date_created, last_modified, stage, name, address) VALUES (NULL, " +
                Sql::Text(AMessageT) + ", " + Merchant() + ", 0, 0, 0, 0, 0, " + Sql::Text(AChatID) + ", " +
                now + ", " + now + ", " + Sql::Text(next) + ", '', '')");
        }
        out.kind = BotOutcome::Kind::Stored;
        out.stage = next;
    } catch (const std::exception& e) {
        // The stage member keeps whatever stage was read before the failure, or stays empty when
        // the read itself failed.
        out.kind = BotOutcome::Kind::Failed;
        out.error = QString::fromUtf8(e.what());
    } catch (...) {
        out.kind = BotOutcome::Kind::Failed;
        out.error = QStringLiteral("unknown error");
    }
    return out;
}

QString TBotEngine::Saudacao(const QString& AChatID) {
    const QString name = RegisteredClientName(AChatID);
    // An unregistered customer gets only ", tudo bem?" in place of the name.
    const QString greetingName =
        name.isEmpty() ? QStringLiteral(", tudo bem?") : name + QStringLiteral(", tudo bem?");
    // Only the two placeholders of the greeting are filled; anything else in the template
    // goes out as written.
    QString text = m_ctx->texts.FMsgApresentacao;
    QString result;
    const QString a = QStringLiteral("[nome_cliente]");
    const QString b = QStringLiteral("[nome_estabelecimento]");
    const QString merchantName = m_ctx->merchant(QStringLiteral("name"));
    // One left-to-right pass, so a name holding a placeholder is not filled again.
    for (qsizetype i = 0; i < text.size();) {
        // At each position both placeholders are tried before one character is copied; e.g. "Oi
        // [nome_cliente]" with the name "Ana" yields "Oi Ana, tudo bem?".
        if (text.mid(i, a.size()) == a) {
            result += greetingName;
            i += a.size();
        } else if (text.mid(i, b.size()) == b) {
            result += merchantName;
            i += b.size();
        } else {
            result += text.at(i++);
        }
    }
    Send(AChatID, result);
    // A zero or negative delay skips the pause between the greeting and the menu.
    if (m_greetingDelayMs > 0) m_sleep(m_greetingDelayMs);
    // The empty message makes ExecutaMenuInicial only show its menu, and the stage it returns is
    // the one stored.
    return ExecutaMenuInicial(AChatID, QString());
}

QString TBotEngine::Cancelamento(const QString& AChatID) {
    // Only the first temp order found is removed, with its cart lines; the closing text goes out
    // whether or not one existed.
    QJsonArray r = m_db.rows("SELECT id FROM mt_bot_order_temp WHERE " + ChatWhere(AChatID));
    if (!r.isEmpty()) {
        const QString id = Sql::Int(JsonInt(r.first().toObject(), QStringLiteral("id"), 0));
        // Both deletes go through raw, so a refused delete is not raised and the closing text is
        // still sent.
        m_db.raw("DELETE FROM mt_bot_order_temp WHERE id = " + id);
        m_db.raw("DELETE FROM mt_bot_cart_temp WHERE order_id = " + id);
    }
    Send(AChatID, m_ctx->texts.FMensagemFinal);
    return Stage::Neutro;
}

}  // namespace ovreta::bot
