#include "app/TLogin.h"

#include "app/PasswordDigest.h"
#include "data/JsonRows.h"
#include "data/Sql.h"
#include "data/SqlReply.h"

namespace ovreta {

QString OperatorCheckSql(qint64 merchantId, const QString& user, const QString& password) {
    // LIKE BINARY with an escaped pattern: "=" would ignore letter case under the table's
    // collation (and trailing blanks), and a raw LIKE would let "_" and "%" match anything.
    return QStringLiteral("SELECT * FROM mt_operator WHERE user LIKE BINARY ") + Sql::LikeText(user) +
           QStringLiteral(" AND password LIKE BINARY ") + Sql::LikeText(PasswordDigest(password)) +
           QStringLiteral(" AND merchant_id = ") + Sql::Int(merchantId);
}

QString VersionUpdateSql(qint64 merchantId, const QString& version) {
    return QStringLiteral("UPDATE mt_settings SET version = ") + Sql::Text(version) +
           QStringLiteral(" WHERE merchant_id = ") + Sql::Int(merchantId);
}

namespace {

LoginOutcome failed(const QString& reply) {
    LoginOutcome o;
    o.reply = reply;
    return o;
}

LoginOutcome run(const TTabelas& db, const LoginInput& input, const QString& version) {
    const auto merchant = Sql::ParseWholeNumber(input.merchant);
    if (!merchant) return failed(kSqlErro);
    const qint64 id = *merchant;

    QString reply = db.InjectSQL(OperatorCheckSql(id, input.user, input.password));
    if (reply == kSqlErro || reply == kSqlVazio) return failed(reply);
    const QJsonArray found = ParseRows(reply);
    if (found.isEmpty()) return failed(kSqlVazio);
    LoginOutcome out;
    out.operatorId = JsonInt(found.at(0).toObject(), QStringLiteral("id"), 0);

    reply = db.InjectSQL(QStringLiteral("SELECT * FROM mt_operator WHERE merchant_id = ") + Sql::Int(id));
    if (reply == kSqlErro || reply == kSqlVazio) return failed(reply);
    TTabelas::JsonToDataset(out.operators, reply);
    out.operators.locate(QStringLiteral("id"), out.operatorId);

    // Only tells the server which desk version last logged in; its reply changes nothing here.
    db.InjectSQL(VersionUpdateSql(id, version));

    auto ctx = std::make_shared<TContexto>();
    reply = LoadMerchantContext(db, id, *ctx);
    if (!reply.isEmpty()) return failed(reply);
    out.contexto = std::move(ctx);
    out.reply.clear();
    return out;
}

}  // namespace

LoginOutcome ExecutaLogin(const TTabelas& db, const LoginInput& input, const QString& version) {
    try {
        return run(db, input, version);
    } catch (...) {
        return failed(kSqlErro);
    }
}

}  // namespace ovreta
