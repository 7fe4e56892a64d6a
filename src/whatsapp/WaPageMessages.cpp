#include "whatsapp/WaPageMessages.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace ovreta {

namespace {

constexpr qsizetype kMaxChats = 500;
constexpr qsizetype kMaxMessagesPerChat = 1000;
constexpr qsizetype kMaxBodyChars = 65536;

bool parseMessage(const QJsonValue& value, WaMessage* message) {
    if (!value.isObject()) return false;
    const QJsonObject object = value.toObject();
    const QJsonValue body = object.value(QStringLiteral("body"));
    const QJsonValue t = object.value(QStringLiteral("t"));
    const QJsonValue fromMe = object.value(QStringLiteral("fromMe"));
    if (!body.isString() || !t.isDouble() || !fromMe.isBool()) return false;
    const double seconds = t.toDouble();
    // Seconds since 1970, and nothing past the year 9999.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 253402300799.0 || seconds != std::floor(seconds))
        return false;
    const QString text = body.toString();
    if (text.size() > kMaxBodyChars) return false;
    message->body = text;
    message->t = qint64(seconds);
    message->fromMe = fromMe.toBool();
    return true;
}

}  // namespace

bool IsPlausibleChatId(const QString& id) {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Za-z._:-]{1,64}@(c\\.us|g\\.us|lid|s\\.whatsapp\\.net)")));
    return pattern.match(id).hasMatch();
}

bool ParseWaPageState(const QJsonObject& message, WaPageState* state, QString* error) {
    const QJsonValue authenticated = message.value(QStringLiteral("authenticated"));
    const QJsonValue mode = message.value(QStringLiteral("mode"));
    if (!authenticated.isBool() || !(mode.isString() || mode.isUndefined() || mode.isNull())) {
        if (error)
            *error =
                QStringLiteral("a connection state without a yes/no \"authenticated\" and a text \"mode\"");
        return false;
    }
    state->authenticated = authenticated.toBool();
    state->mode = mode.toString().left(40);
    return true;
}

QVector<WaChat> ParseUnreadChats(const QJsonValue& value, QStringList* problems) {
    QVector<WaChat> chats;
    if (!value.isArray()) {
        problems->append(QStringLiteral("the unread chats are not a list"));
        return chats;
    }
    const QJsonArray array = value.toArray();
    if (array.size() > kMaxChats)
        problems->append(QStringLiteral("%1 chats with unread messages; the first %2 are taken now")
                             .arg(array.size())
                             .arg(kMaxChats));
    for (qsizetype i = 0; i < array.size() && i < kMaxChats; ++i) {
        const QJsonObject object = array.at(i).toObject();
        const QString id = object.value(QStringLiteral("id")).toString();
        if (!IsPlausibleChatId(id)) {
            problems->append(QStringLiteral("chat %1 has no valid id").arg(i));
            continue;
        }
        const QJsonValue isGroup = object.value(QStringLiteral("isGroup"));
        const QJsonValue messages = object.value(QStringLiteral("messages"));
        if (!isGroup.isBool() || !messages.isArray()) {
            problems->append(QStringLiteral("chat %1 lacks the group flag or its messages").arg(id));
            continue;
        }
        const QJsonArray list = messages.toArray();
        if (list.size() > kMaxMessagesPerChat) {
            problems->append(
                QStringLiteral("chat %1 has too many unread messages (%2)").arg(id).arg(list.size()));
            continue;
        }
        WaChat chat;
        chat.id = id;
        chat.isGroup = isGroup.toBool();
        bool valid = true;
        for (const QJsonValue& entry : list) {
            WaMessage message;
            if (!parseMessage(entry, &message)) {
                valid = false;
                break;
            }
            chat.messages.append(message);
        }
        if (!valid) {
            problems->append(QStringLiteral("chat %1 has a malformed message").arg(id));
            continue;
        }
        chats.append(chat);
    }
    return chats;
}

QString AdapterCallFailure(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    if (object.value(QStringLiteral("ok")).toBool(false)) return {};
    const QString error = object.value(QStringLiteral("error")).toString().left(300);
    return error.isEmpty() ? QStringLiteral("the page gave no usable answer") : error;
}

QString ExpandLineBreaks(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return out;
}

}  // namespace ovreta
