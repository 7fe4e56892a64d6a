// Payment method, cash amount and change, remarks.
#include "bot/TBotEngine.h"

#include <cmath>
#include "data/Functions.h"
#include "data/JsonRows.h"
#include "data/Sql.h"
#include "data/SqlReply.h"

namespace ovreta::bot {

namespace {

// On-account sales belong to the desk; the bot never offers them, whatever their letter case.
const QString kOffered = QStringLiteral(" AND active LIKE 'Sim' AND UPPER(name) NOT LIKE 'A PRAZO'");

// Rounds to the nearest whole cent, with halves going away from zero. For example, 47.499999 gives
// 4750 and 0.125 gives 13.
qint64 Cents(double value) { return std::llround(value * 100.0); }

}  // namespace

// Sends the merchant's offered payment methods and returns MenuPagamento whether the list is empty
// or not. Each line is the bracketed key the customer must type, either the id or the command
// depending on ListById, followed by the name. The same key choice is used again when
// ExecutaMenuPagamento looks up the reply.
QString TBotEngine::PaymentList(const QString& AChatID) {
    const BotTexts& t = m_ctx->texts;
    const bool byId = ListById();
    // The chat's temporary order total is selected as a column of every payment row, so one query
    // gives both the list and the amount. kOffered leaves out inactive and on-account methods.
    QJsonArray r = m_db.rows("SELECT id, command, name, " + TempOrderField(AChatID, QStringLiteral("total")) +
                             " AS total FROM mt_payment WHERE merchant_id = " + Merchant() + kOffered +
                             (byId ? " ORDER BY id" : " ORDER BY command"));
    if (r.isEmpty()) {
        Send(AChatID,
             QStringLiteral("Nenhum pagamento encontrado") + kBr + t.FMsgDivisor + kBr + kBr + t.FMsgVoltar);
        return Stage::MenuPagamento;
    }
    QStringList lines;
    for (const auto& v : r) {
        const QJsonObject p = v.toObject();
        lines << "*[" +
                     JsonStr(p, byId ? QStringLiteral("id") : QStringLiteral("command"),
                             QStringLiteral("0")) +
                     "]* " + JsonStr(p, QStringLiteral("name"), QString());
    }
    // Every row carries the same total, so the first row is enough. A missing or non-numeric total
    // shows as 0.
    const double total = JsonFloat(r.first().toObject(), QStringLiteral("total"), 0);
    Send(AChatID, Fill(t.FMsgMenuPagamento, {{QStringLiteral("[pagamentos]"), lines.join(kBr)},
                                             {QStringLiteral("[total]"), "R$" + FormatMoney(total)}}));
    return Stage::MenuPagamento;
}

// "V" in any letter case goes back to the pickup-type step. An empty, non-numeric or unknown
// choice sends the list again and stays on this step. Cash only records the method and moves on to
// the change question. Any other method is taken as paid in full with no change, and the remark
// question follows.
QString TBotEngine::ExecutaMenuPagamento(const QString& AChatID, const QString& Mensagem) {
    const BotTexts& t = m_ctx->texts;
    if (Mensagem.toUpper() == QLatin1String("V")) {
        ExecutaMenuTipoRetirada(AChatID, QString());
        return Stage::MenuTipoRetirada;
    }
    if (Mensagem.isEmpty()) return PaymentList(AChatID);

    const std::optional<qint64> n = Sql::ParseWholeNumber(Mensagem);
    if (!n) return PaymentList(AChatID);
    // The number is matched against the same column the list showed. ORDER BY id makes the first
    // row the lowest id when several rows share a command.
    QJsonArray r = m_db.rows("SELECT id, name FROM mt_payment WHERE merchant_id = " + Merchant() + kOffered +
                             (ListById() ? " AND id = " : " AND command = ") + Sql::Int(*n) + " ORDER BY id");
    if (r.isEmpty()) return PaymentList(AChatID);

    const QJsonObject method = r.first().toObject();
    const QString paymentId = Sql::Int(JsonInt(method, QStringLiteral("id"), 0));
    // This comparison is exact and case-sensitive, unlike the case-insensitive exclusion in
    // kOffered.
    if (JsonStr(method, QStringLiteral("name"), QString()) == QLatin1String("Dinheiro")) {
        // Only payment_id is written here. paid_out and change_money are left for
        // ExecutaMenuCadastraTroco to fill once the customer gives the amount.
        m_db.write("UPDATE mt_bot_order_temp SET payment_id = " + paymentId +
                   " WHERE id = " + Sql::Int(TempOrderId(AChatID)));
        ExecutaMenuCadastraTroco(AChatID, QString());
        return Stage::MenuCadastraTroco;
    }
    // The first temporary order of the chat by id is the one updated. Its total becomes the amount
    // paid, and a missing row gives id 0 and total 0.
    const QJsonObject order =
        m_db.firstRow("SELECT id, total FROM mt_bot_order_temp WHERE " + ChatWhere(AChatID) + " ORDER BY id");
    m_db.write("UPDATE mt_bot_order_temp SET payment_id = " + paymentId +
               ", paid_out = " + Sql::Decimal(JsonFloat(order, QStringLiteral("total"), 0)) +
               ", change_money = 0 WHERE id = " + Sql::Int(JsonInt(order, QStringLiteral("id"), 0)));
    Send(AChatID, Fill(t.FMsgMenuObservacao));
    return Stage::MenuObservacao;
}

// "V" re-enters the payment step with an empty message, which sends the list again. An empty
// message or an unusable amount sends the change prompt again and stays on this step.
QString TBotEngine::ExecutaMenuCadastraTroco(const QString& AChatID, const QString& Mensagem) {
    const BotTexts& t = m_ctx->texts;
    if (Mensagem.toUpper() == QLatin1String("V")) {
        ExecutaMenuPagamento(AChatID, QString());
        return Stage::MenuPagamento;
    }
    if (!Mensagem.isEmpty()) {
        const QJsonObject order = m_db.firstRow("SELECT id, total FROM mt_bot_order_temp WHERE " +
                                                ChatWhere(AChatID) + " ORDER BY id");
        const double total = JsonFloat(order, QStringLiteral("total"), 0);
        const std::optional<double> amount = Sql::ParseRegionalNumber(Mensagem);
        // Compared in cents: 47,5 must cover a total of 47.50 even when the total was summed
        // from binary fractions.
        if (amount && std::isfinite(*amount) && *amount > 0 && Cents(*amount) >= Cents(total)) {
            // The change comes from the difference in cents, so it never carries float residue.
            // For example, 50 paid on 47.50 gives 5000 − 4750 = 250, which is stored as 2.50. An
            // exact amount gives 0.
            const double change = double(Cents(*amount) - Cents(total)) / 100.0;
            m_db.write("UPDATE mt_bot_order_temp SET paid_out = " + Sql::Decimal(*amount) +
                       ", change_money = " + Sql::Decimal(change) +
                       " WHERE id = " + Sql::Int(JsonInt(order, QStringLiteral("id"), 0)));
            Send(AChatID, Fill(t.FMsgMenuObservacao));
            return Stage::MenuObservacao;
        }
    }
    Send(AChatID, Fill(t.FMsgMenuCadastraTroco));
    return Stage::MenuCadastraTroco;
}

// "V" goes back to the payment list, not to the change step, even after cash. "N" in any case
// stores an empty remark, and any other text, an empty message included, is stored as typed. The
// update is made by the chat's condition rather than by one row id, and then the order
// confirmation step starts.
QString TBotEngine::ExecutaMenuObservacao(const QString& AChatID, const QString& Mensagem) {
    if (Mensagem.toUpper() == QLatin1String("V")) return PaymentList(AChatID);
    const QString remark = Mensagem.toUpper() == QLatin1String("N") ? QString() : Mensagem;
    m_db.write("UPDATE mt_bot_order_temp SET remark = " + Sql::Text(remark) + " WHERE " + ChatWhere(AChatID));
    ExecutaMenuConfirmaPedido(AChatID, QString());
    return Stage::MenuConfirmaPedido;
}

}  // namespace ovreta::bot
