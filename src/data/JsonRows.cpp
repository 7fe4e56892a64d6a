/*
 * Turns a server reply into JSON rows and reads typed members from a row object. Every failure
 * goes through fail as SqlError. Each getter takes the member's text from presentText, which uses
 * MemberText, and then converts it with ServerInt or ServerFloat, so a member stored as 12 or as
 * "12" reads the same.
 */
#include "data/JsonRows.h"

#include "data/ServerText.h"
#include "data/SqlReply.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace ovreta {

namespace {

[[noreturn]] void fail(const QString& what) { throw SqlError(what.toStdString()); }

// Present and not null; a member holding an array or an object is not a value.
std::optional<QString> presentText(const QJsonObject& row, const QString& name) {
    const QJsonValue v = row.value(name);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    auto text = MemberText(v);
    if (!text) fail(QStringLiteral("member %1 is not a value").arg(name));
    return text;
}

}  // namespace

QJsonArray ParseRows(const QString& reply) {
    // The sentinels are not JSON. Checking them first gives a message that names the sentinel
    // instead of a parse error.
    if (reply == kSqlErro || reply == kSqlVazio) fail(QStringLiteral("reply is %1, not rows").arg(reply));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("reply is not JSON: %1").arg(error.errorString()));
    if (!doc.isArray()) fail(QStringLiteral("reply is not a JSON array"));
    return doc.array();
}

QJsonObject FirstRow(const QString& reply) {
    const QJsonArray rows = ParseRows(reply);
    if (rows.isEmpty()) fail(QStringLiteral("reply has no row"));
    // Only the first element must be an object; later elements are not checked here.
    if (!rows.first().isObject()) fail(QStringLiteral("reply row is not an object"));
    return rows.first().toObject();
}

qint64 JsonInt(const QJsonObject& row, const QString& name, qint64 def) {
    const auto text = presentText(row, name);
    if (!text) return def;
    const auto v = ServerInt(*text);
    // Trace: "12.000" reads as 12, while "12.5" or "abc" throws, with the message quoting at most
    // 40 characters of the text.
    if (!v) fail(QStringLiteral("member %1 is not an integer: %2").arg(name, text->left(40)));
    return *v;
}

QString JsonStr(const QJsonObject& row, const QString& name, const QString& def) {
    const auto text = presentText(row, name);
    return text ? *text : def;
}

double JsonFloat(const QJsonObject& row, const QString& name, double def) {
    const auto text = presentText(row, name);
    if (!text) return def;
    const auto v = ServerFloat(*text);
    if (!v) fail(QStringLiteral("member %1 is not a number: %2").arg(name, text->left(40)));
    return *v;
}

QString JsonStr(const QJsonObject& row, const QString& name) {
    // contains is checked before presentText so that a missing member throws while a null one
    // gives the empty text.
    if (!row.contains(name)) fail(QStringLiteral("reply has no member %1").arg(name));
    const auto text = presentText(row, name);
    return text ? *text : QString();
}

}  // namespace ovreta
