/*
 * Links the gateway to the bot engine without blocking the thread the service lives on. OnUnread
 * filters each report, skips messages already queued or being handled (keyed by chat and time
 * stamp), queues the rest and marks their chats read. One worker thread, started in the
 * constructor, runs Run: it owns its own TTabelas and engine, takes jobs first in first out,
 * copies the context and greeting delay under the mutex, and answers while bot_power is "s".
 * Finished then posts back to this object's thread to release the key and emit MessageHandled. The
 * engine's texts reach the gateway through queued calls on the gateway's thread.
 */
#include "bot/TBotService.h"

#include <QThread>
#include <chrono>
#include "data/TTabelas.h"

namespace ovreta {

// Group chats are skipped whole and messages the paired phone sent are dropped. Order is chat by
// chat, then message by message, and an empty report gives an empty list.
QVector<IncomingMessage> MessagesToHandle(const QVector<WaChat>& chats) {
    QVector<IncomingMessage> out;
    for (const WaChat& chat : chats) {
        if (chat.isGroup) continue;
        for (const WaMessage& m : chat.messages) {
            if (!m.fromMe) out.append(IncomingMessage{chat.id, m.body, m.t});
        }
    }
    return out;
}

QString MessageStamp(qint64 t) { return QString::number(t); }

// The chat is marked read before bot_power is checked, so read marks go out even when the bot is
// off. A null context counts as off, and each skipped message still adds one Off outcome.
QVector<bot::BotOutcome> DispatchUnread(TWhatsappGateway& gateway, bot::TBotEngine& engine,
                                        const QVector<WaChat>& chats) {
    QVector<bot::BotOutcome> outcomes;
    for (const IncomingMessage& m : MessagesToHandle(chats)) {
        gateway.ReadMessages(m.chatId);
        const ContextSnapshot& ctx = engine.context();
        if (!ctx || ctx->setting(QStringLiteral("bot_power")) != QLatin1String("s")) {
            bot::BotOutcome off;
            off.kind = bot::BotOutcome::Kind::Off;
            outcomes.append(off);
            continue;
        }
        outcomes.append(engine.AutoResposta(m.chatId, m.body, MessageStamp(m.t)));
    }
    return outcomes;
}

// OnUnread is connected only when a gateway is given. The worker starts at once, so Run may begin
// before the constructor returns; it uses only members already set in the initializer list.
TBotService::TBotService(const QString& urlServidor, TWhatsappGateway* gateway, ContextSnapshot ctx,
                         QObject* parent)
    : QObject(parent), m_url(urlServidor), m_gateway(gateway), m_ctx(std::move(ctx)) {
    if (gateway) connect(gateway, &TWhatsappGateway::OnGetUnReadMessages, this, &TBotService::OnUnread);
    m_thread = QThread::create([this] { Run(); });
    m_thread->setObjectName(QStringLiteral("ovreta-bot"));
    m_thread->start();
}

// m_stop is set under the mutex so both the job wait and the greeting pause see it. Run returns
// without taking further jobs, so queued ones go unanswered, and wait joins the thread before it
// is deleted.
TBotService::~TBotService() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread->wait();
    delete m_thread;
}

// Run copies m_ctx only when it takes a job, so a message already being handled keeps the old
// context.
void TBotService::setContext(ContextSnapshot ctx) {
    std::lock_guard lock(m_mutex);
    m_ctx = std::move(ctx);
}

void TBotService::setGreetingDelayMs(int ms) {
    std::lock_guard lock(m_mutex);
    m_greetingDelayMs = ms;
}

// A key counts from its acceptance in OnUnread until Finished's posted call runs on this object's
// thread.
int TBotService::pendingCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_inFlight.size());
}

void TBotService::OnUnread(const QVector<WaChat>& chats) {
    const QVector<IncomingMessage> messages = MessagesToHandle(chats);
    QSet<QString> readChats;
    {
        std::lock_guard lock(m_mutex);
        for (const IncomingMessage& m : messages) {
            // The gateway reports a chat every second until its read mark lands; a message
            // already waiting for the worker must not be queued twice.
            const QString key = m.chatId + QLatin1Char('#') + MessageStamp(m.t);
            if (m_inFlight.contains(key)) continue;
            m_inFlight.insert(key);
            m_jobs.push_back(Job{m, key});
            readChats.insert(m.chatId);
        }
    }
    m_wake.notify_all();
    // Read marks go out whether or not the bot is switched on.
    for (const IncomingMessage& m : messages) {
        // QSet::remove returns true only the first time, so each chat with newly accepted messages
        // gets one ReadMessages per report, in message order.
        if (readChats.remove(m.chatId) && m_gateway) m_gateway->ReadMessages(m.chatId);
    }
}

// Runs on the worker thread. The key is released only when the posted call runs, so a repeat
// report of a message that is still being handled is still skipped. stored is true only for
// Kind::Stored.
void TBotService::Finished(const QString& key, const QString& chatId, const bot::BotOutcome& outcome) {
    // Queued behind the texts the message caused, so listeners see them first.
    QMetaObject::invokeMethod(
        this,
        [this, key, chatId, outcome] {
            {
                std::lock_guard lock(m_mutex);
                m_inFlight.remove(key);
            }
            Q_EMIT MessageHandled(chatId, outcome.stage, outcome.kind == bot::BotOutcome::Kind::Stored);
        },
        Qt::QueuedConnection);
}

// The worker's own TTabelas keeps server calls off the object's thread.
void TBotService::Run() {
    TTabelas db(m_url);
    // Once the gateway is destroyed the QPointer reads null and send does nothing.
    QPointer<TWhatsappGateway> gateway = m_gateway;
    auto send = [gateway](const QString& chatId, const QString& text) {
        if (!gateway) return;
        TWhatsappGateway* gw = gateway.data();
        QMetaObject::invokeMethod(
            gw, [gw, chatId, text] { gw->Send(chatId, text); }, Qt::QueuedConnection);
    };
    // The greeting pause ends early when the service shuts down.
    auto sleep = [this](int ms) {
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
    };
    // The engine starts with a null context and is given the current context and greeting delay
    // before each job it answers.
    bot::TBotEngine engine(db, send, nullptr, {}, 2000, sleep);

    for (;;) {
        Job job;
        ContextSnapshot ctx;
        int delay = 0;
        {
            std::unique_lock lock(m_mutex);
            // m_stop is checked before the queue, so shutdown wins even when jobs are waiting.
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            ctx = m_ctx;
            delay = m_greetingDelayMs;
        }
        bot::BotOutcome outcome;
        // A switched-off bot still goes through Finished, so the key is released and
        // MessageHandled is emitted with Kind::Off.
        if (ctx && ctx->setting(QStringLiteral("bot_power")) == QLatin1String("s")) {
            engine.setContext(ctx);
            engine.setGreetingDelayMs(delay);
            outcome = engine.AutoResposta(job.msg.chatId, job.msg.body, MessageStamp(job.msg.t));
        } else {
            outcome.kind = bot::BotOutcome::Kind::Off;
        }
        Finished(job.key, job.msg.chatId, outcome);
    }
}

}  // namespace ovreta
