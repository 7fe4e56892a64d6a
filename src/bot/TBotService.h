#pragma once
// The bot as the desk runs it: listens to the gateway on the UI thread and answers on one
// worker thread, a message at a time in arrival order, so the desk never waits for the server
// or for the greeting pause. Gateway calls made by the bot hop back to the UI thread.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <condition_variable>
#include <deque>
#include <mutex>
#include "bot/TBotEngine.h"
#include "bot/TWhatsappGateway.h"
#include "data/TContexto.h"

class QThread;

namespace ovreta {

// The dispatcher's filter: which reported messages the bot looks at (private chats, not sent by
// the paired phone), in report order.
struct IncomingMessage {
    QString chatId;
    QString body;
    qint64 t = 0;
};
QVector<IncomingMessage> MessagesToHandle(const QVector<WaChat>& chats);
// The time stamp as the conversation row stores it: whole seconds, plain digits.
QString MessageStamp(qint64 t);
// The dispatcher on the calling thread, for the headless runner and tests: each message's chat
// is marked read, then the engine answers it while bot_power is "s". Returns one outcome per
// message looked at (a switched-off bot gives Kind::Off).
QVector<bot::BotOutcome> DispatchUnread(TWhatsappGateway& gateway, bot::TBotEngine& engine,
                                        const QVector<WaChat>& chats);

class TBotService : public QObject {
    Q_OBJECT
  public:
    TBotService(const QString& urlServidor, TWhatsappGateway* gateway, ovreta::ContextSnapshot ctx,
                QObject* parent = nullptr);
    ~TBotService() override;  // stops the worker thread cleanly

    void setContext(ovreta::ContextSnapshot ctx);  // used from the next message on
    void setGreetingDelayMs(int ms);               // default 2000

    // Messages accepted but not yet answered (queued or being handled).
    int pendingCount() const;

  Q_SIGNALS:
    // A message was dealt with (after the texts it caused were handed to the gateway).
    void MessageHandled(const QString& chatId, const QString& stage, bool stored);

  private:
    struct Job {
        IncomingMessage msg;
        QString key;
    };

    void OnUnread(const QVector<ovreta::WaChat>& chats);
    void Run();
    void Finished(const QString& key, const QString& chatId, const bot::BotOutcome& outcome);

    const QString m_url;
    QPointer<TWhatsappGateway> m_gateway;
    QThread* m_thread = nullptr;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    QSet<QString> m_inFlight;  // chat + time stamp of every accepted, unanswered message
    ContextSnapshot m_ctx;
    int m_greetingDelayMs = 2000;
    bool m_stop = false;
};

}  // namespace ovreta
