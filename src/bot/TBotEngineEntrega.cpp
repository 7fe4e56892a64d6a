// Customer name, how the order leaves (delivery, pick-up, eat-in), address and district.
#include "bot/TBotEngine.h"

#include "data/Functions.h"
#include "data/JsonRows.h"
#include "data/Sql.h"
#include "data/SqlReply.h"

namespace ovreta::bot {

namespace {

// The three ways an order can leave. Retirada and Mesa take the same path below and differ only in
// the type_out text stored.
enum class Saida { Entrega, Retirada, Mesa };

struct SaidaOption {
    Saida kind;
    QString caption;
};

// The ways of serving that the establishment offers, in their fixed order; option n is the
// n-th of them.
QVector<SaidaOption> SaidaOptions(const QString& services) {
    // Case-sensitive substring tests. With services "entrega,consumo" the list is [Entrega, Mesa],
    // so option 2 means eating in and option 3 is out of range.
    QVector<SaidaOption> out;
    if (services.contains(QLatin1String("entrega")))
        out.push_back({Saida::Entrega, QStringLiteral("Entregar no endereço")});
    if (services.contains(QLatin1String("retirada")))
        out.push_back({Saida::Retirada, QStringLiteral("Retirar no balcão")});
    if (services.contains(QLatin1String("consumo")))
        out.push_back({Saida::Mesa, QStringLiteral("Consumir no local")});
    return out;
}

}  // namespace

// Any reply other than "V", including an empty one, is stored unchanged as the customer name
// before moving on to the serving choice.
QString TBotEngine::ExecutaCadastroNomeCliente(const QString& AChatID, const QString& Mensagem) {
    if (Mensagem.toUpper() == QLatin1String("V")) {
        ExecutaMenuPosCompra(AChatID, QString());
        return Stage::MenuPosCompra;
    }
    m_db.write("UPDATE mt_bot_interaction SET name = " + Sql::Text(Mensagem) + " WHERE " +
               ChatWhere(AChatID));
    ExecutaMenuTipoRetirada(AChatID, QString());
    return Stage::MenuTipoRetirada;
}

QString TBotEngine::ExecutaMenuTipoRetirada(const QString& AChatID, const QString& Mensagem) {
    const BotTexts& t = m_ctx->texts;
    if (Mensagem.toUpper() == QLatin1String("V")) {
        // "V" returns to the post-purchase menu only when a name is already registered. Otherwise
        // it asks for the name, because that is the step that came before.
        if (!RegisteredClientName(AChatID).isEmpty()) {
            ExecutaMenuPosCompra(AChatID, QString());
            return Stage::MenuPosCompra;
        }
        Send(AChatID, Fill(t.FMsgSolicitaNomeCliente));
        return Stage::CadastraNomeCliente;
    }

    const QVector<SaidaOption> options = SaidaOptions(m_ctx->services);
    const std::optional<qint64> n = Sql::ParseWholeNumber(Mensagem);
    // Only 1 to options.size() is accepted. Zero, negative, out-of-range or non-numeric replies
    // redisplay the options.
    if (n && *n >= 1 && *n <= options.size()) {
        const QString orderId = Sql::Int(TempOrderId(AChatID));
        switch (options.at(int(*n - 1)).kind) {
            case Saida::Entrega:
                m_db.write("UPDATE mt_bot_order_temp SET type_out = 'Entrega' WHERE id = " + orderId);
                return ExecutaMenuConfirmaEndereco(AChatID, QString());
            case Saida::Retirada:
            case Saida::Mesa: {
                // A fee picked up while looking at districts must not follow the order to the
                // counter or the table.
                const QString typeOut = options.at(int(*n - 1)).kind == Saida::Retirada
                                            ? QStringLiteral("Retirada")
                                            : QStringLiteral("Mesa");
                m_db.write("UPDATE mt_bot_order_temp SET type_out = " + Sql::Text(typeOut) +
                           ", address_id = 0, delivery_fee = 0, total = subtotal WHERE id = " + orderId);
                return ExecutaMenuPagamento(AChatID, QString());
            }
        }
    }

    QStringList lines;
    for (int i = 0; i < options.size(); ++i)
        lines << "*[" + QString::number(i + 1) + "]* " + options.at(i).caption;
    Send(AChatID, Fill(t.MsgMenuTipoRetirada, {{QStringLiteral("[opcoes]"), lines.join(kBr)}}));
    return Stage::MenuTipoRetirada;
}

// Offers the addresses saved for the client matching this chat's phone, with the main one first.
// Options 1 to N pick one, and N+1 asks for a new address. A client with no saved address goes
// straight to the district menu.
QString TBotEngine::ExecutaMenuConfirmaEndereco(const QString& AChatID, const QString& Mensagem) {
    const BotTexts& t = m_ctx->texts;
    if (Mensagem.toUpper() == QLatin1String("V")) {
        ExecutaMenuTipoRetirada(AChatID, QString());
        return Stage::MenuTipoRetirada;
    }

    const QString m = Merchant();
    // Each row also carries the temp order's subtotal and id through TempOrderField, so a pick can
    // update the order without another lookup.
    QJsonArray addresses = m_db.rows(
        "SELECT mt_client_address.id AS address_id, mt_client_address.address AS client_address, "
        "mt_district.id AS "
        "d_district_id, mt_district.name AS district_name, mt_client_address.major AS address_major, "
        "mt_district.tax "
        "AS district_tax, " +
        TempOrderField(AChatID, QStringLiteral("subtotal")) + " AS subtotal, " +
        TempOrderField(AChatID, QStringLiteral("id")) +
        " AS order_id FROM mt_client INNER JOIN mt_client_phone ON "
        "mt_client_phone.client_id = mt_client.id INNER JOIN mt_client_address ON "
        "mt_client_address.client_id = "
        "mt_client.id LEFT JOIN mt_district ON mt_district.id = mt_client_address.district_id WHERE "
        "mt_client.merchant_id = " +
        m + " AND mt_client_phone.phone LIKE " + Sql::LikeText(ChatIdToPhone(AChatID)) +
        " ORDER BY address_major DESC, address_id ASC");
    if (addresses.isEmpty()) {
        ExecutaMenuBairro(AChatID, QString());
        return Stage::MenuBairro;
    }

    const std::optional<qint64> n = Sql::ParseWholeNumber(Mensagem);
    // With two saved addresses, 1 and 2 pick one, 3 means a new address, and anything else
    // redisplays the list.
    if (n && *n >= 1 && *n <= addresses.size()) {
        const QJsonObject a = addresses.at(int(*n - 1)).toObject();
        const double tax = JsonFloat(a, QStringLiteral("district_tax"), 0);
        // The fee is the district's tax, which is 0 when the address has no district because of
        // the left join. For example, subtotal 40 plus tax 6 gives total 46.
        const double total = JsonFloat(a, QStringLiteral("subtotal"), 0) + tax;
        // Copying the address and district into the interaction is what the summary and
        // ConfirmaPedido later read as the client's address.
        m_db.write("UPDATE mt_bot_interaction SET address = " +
                   Sql::Text(JsonStr(a, QStringLiteral("client_address"), QString())) + ", district_id = " +
                   Sql::Int(JsonInt(a, QStringLiteral("d_district_id"), 0)) + " WHERE " + ChatWhere(AChatID));
        m_db.write("UPDATE mt_bot_order_temp SET address_id = " +
                   Sql::Int(JsonInt(a, QStringLiteral("address_id"), 0)) +
                   ", delivery_fee = " + Sql::Decimal(tax) + ", total = " + Sql::Decimal(total) +
                   " WHERE id = " + Sql::Int(JsonInt(a, QStringLiteral("order_id"), 0)));
        return ExecutaMenuPagamento(AChatID, QString());
    }
    if (n && *n == addresses.size() + 1) {
        ExecutaMenuBairro(AChatID, QString());
        return Stage::MenuBairro;
    }

    QString list;
    int i = 0;
    for (const auto& v : addresses) {
        const QJsonObject a = v.toObject();
        list += "*[" + QString::number(++i) + "]* " +
                JsonStr(a, QStringLiteral("client_address"), QString()) + " - " +
                JsonStr(a, QStringLiteral("district_name"), QString()) + kBr + kBr;
    }
    list += "*[" + QString::number(addresses.size() + 1) + QStringLiteral("] Novo endereço*");
    Send(AChatID, Fill(t.MsgMenuConfirmaEndereco, {{QStringLiteral("[enderecos]"), list}}));
    return Stage::MenuConfirmaEndereco;
}

// Matches a number against the offered districts and stores the district and its fee, then asks
// for the street address. Any other reply, including text, an unknown number or an empty one,
// lists the districts.
QString TBotEngine::ExecutaMenuBairro(const QString& AChatID, const QString& Mensagem) {
    const BotTexts& t = m_ctx->texts;
    if (Mensagem.toUpper() == QLatin1String("V")) {
        ExecutaMenuTipoRetirada(AChatID, QString());
        return Stage::MenuTipoRetirada;
    }

    const bool byId = ListById();
    // The same filter serves both matching and listing, so an inactive district or one named like
    // 'S/B' can be neither shown nor picked.
    const QString offered = "merchant_id = " + Merchant() + " AND active LIKE 'Sim' AND name NOT LIKE " +
                            Sql::LikeText(QStringLiteral("S/B"));
    if (!Mensagem.isEmpty()) {
        if (const std::optional<qint64> n = Sql::ParseWholeNumber(Mensagem)) {
            QJsonArray r = m_db.rows(
                "SELECT id, tax, " + TempOrderField(AChatID, QStringLiteral("subtotal")) + " AS subtotal, " +
                TempOrderField(AChatID, QStringLiteral("id")) + " AS order_id FROM mt_district WHERE " +
                offered + (byId ? " AND id = " : " AND command = ") + Sql::Int(*n) + " ORDER BY id");
            if (!r.isEmpty()) {
                const QJsonObject d = r.first().toObject();
                const double tax = JsonFloat(d, QStringLiteral("tax"), 0);
                m_db.write("UPDATE mt_bot_interaction SET district_id = " +
                           Sql::Int(JsonInt(d, QStringLiteral("id"), 0)) + " WHERE " + ChatWhere(AChatID));
                // address_id 0 tells ConfirmaPedido to find or insert the address the customer is
                // about to type.
                m_db.write(
                    "UPDATE mt_bot_order_temp SET address_id = 0, delivery_fee = " + Sql::Decimal(tax) +
                    ", total = " + Sql::Decimal(JsonFloat(d, QStringLiteral("subtotal"), 0) + tax) +
                    " WHERE id = " + Sql::Int(JsonInt(d, QStringLiteral("order_id"), 0)));
                // The next reply is handled by ExecutaMenuCadastroEndereco as the address text.
                Send(AChatID, Fill(t.MsgMenuCadastroEndereco));
                return Stage::CadastraEnderecoCliente;
            }
        }
    }

    QJsonArray r = m_db.rows("SELECT * FROM mt_district WHERE " + offered +
                             (byId ? " ORDER BY id" : " ORDER BY command"));
    if (r.isEmpty()) {
        Send(AChatID, QStringLiteral("Nenhum bairro encontrado") + kBr + t.FMsgDivisor + kBr + t.FMsgVoltar);
    } else {
        QStringList lines;
        for (const auto& v : r) {
            const QJsonObject d = v.toObject();
            const double tax = JsonFloat(d, QStringLiteral("tax"), 0);
            // The price appears only for a district with a non-zero tax.
            lines << "*[" + JsonStr(d, byId ? QStringLiteral("id") : QStringLiteral("command"), QString()) +
                         "]* " + JsonStr(d, QStringLiteral("name"), QString()) + " " +
                         (tax != 0 ? "(R$" + FormatMoney(tax) + ")" : QString());
        }
        Send(AChatID, Fill(t.MsgMenuBairro, {{QStringLiteral("[bairros]"), lines.join(kBr)}}));
    }
    return Stage::MenuBairro;
}

// Any reply other than "V" is stored unchanged as the address in the interaction, and the flow
// moves on to payment.
QString TBotEngine::ExecutaMenuCadastroEndereco(const QString& AChatID, const QString& Mensagem) {
    if (Mensagem.toUpper() == QLatin1String("V")) {
        ExecutaMenuBairro(AChatID, QString());
        return Stage::MenuBairro;
    }
    m_db.write("UPDATE mt_bot_interaction SET address = " + Sql::Text(Mensagem) + " WHERE " +
               ChatWhere(AChatID));
    return ExecutaMenuPagamento(AChatID, QString());
}

}  // namespace ovreta::bot
