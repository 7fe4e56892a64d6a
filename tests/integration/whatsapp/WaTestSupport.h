#pragma once
// Shared pieces of the WhatsApp gateway tests: waiting on the event loop, and the JSON that
// describes chats to the fake WhatsApp page.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>

namespace watest {

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

inline QJsonObject message(const QString& body, qint64 t, bool fromMe = false) {
    return {{"body", body}, {"t", t}, {"fromMe", fromMe}};
}

inline QJsonObject chat(const QString& id, bool isGroup, int unread, const QJsonArray& messages) {
    return {{"id", id}, {"isGroup", isGroup}, {"unread", unread}, {"messages", messages}};
}

inline QJsonObject boot(bool authenticated, const QString& mode, const QJsonArray& chats = {}) {
    return {{"authenticated", authenticated}, {"mode", mode}, {"chats", chats}};
}

}  // namespace watest
