#pragma once
// The adapter's JSON, checked before the desk believes it. The page is WhatsApp's code as much
// as ours: every field is type-checked and bounded, and what does not fit is dropped with a
// reason rather than half-used.
#include "bot/TWhatsappGateway.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ovreta {

struct WaPageState {
    bool authenticated = false;
    QString mode;  // WhatsApp's stream mode: "MAIN", "QR", "SYNCING", "OFFLINE", ...
    // Paired and on the main screen: what "connected" means for the desk. WhatsApp's own
    // "main ready" also fires on the QR screen, so it is not used.
    bool ready() const { return authenticated && mode == QLatin1String("MAIN"); }
};

// "state" messages and the adapter's state() result.
bool ParseWaPageState(const QJsonObject& message, WaPageState* state, QString* error);

// The adapter's unread() result: chats in WhatsApp's order, each with its unread messages in
// order. Chats that do not check out are left out and named in `problems`; they stay unread in
// WhatsApp and come back on the next read.
QVector<WaChat> ParseUnreadChats(const QJsonValue& value, QStringList* problems);

// The {ok, error} answer of a send or a read mark; an empty text means it worked.
QString AdapterCallFailure(const QJsonValue& value);

// A chat id as WhatsApp Web names chats ("5511987654321@c.us", "...@g.us", "...@lid").
bool IsPlausibleChatId(const QString& id);

// Templates write a line break as the two characters backslash and n; WhatsApp wants the
// real thing.
QString ExpandLineBreaks(const QString& text);

}  // namespace ovreta
