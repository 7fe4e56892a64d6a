#include "whatsapp/TWhatsappWebGateway.h"

#include "whatsapp/WhatsappWebPage.h"

#include <QJsonArray>
#include <QPointer>
#include <QtGlobal>

#include <algorithm>

namespace ovreta {

namespace {

// A WhatsApp Web that has not come up after this long (no network when it was opened, a page
// that hung) is opened again.
constexpr qint64 kPageLoadPatienceMs = 90000;

}  // namespace

TWhatsappWebGateway::TWhatsappWebGateway(const TWhatsappWebSettings& settings, QObject* parent)
    : TWhatsappGateway(parent), m_settings(settings) {
    m_settings.Config.AutoDelay = std::max(20, m_settings.Config.AutoDelay);
    m_settings.restartDelayMs = std::max(10, m_settings.restartDelayMs);
    m_settings.restartDelayMaxMs = std::max(m_settings.restartDelayMs, m_settings.restartDelayMaxMs);
    m_restartDelayMs = m_settings.restartDelayMs;

    m_page = new WhatsappWebPage(m_settings, this);
    connect(m_page, &WhatsappWebPage::adapterMessage, this, &TWhatsappWebGateway::onAdapterMessage);
    connect(m_page, &WhatsappWebPage::pageNavigated, this, &TWhatsappWebGateway::onPageNavigated);
    connect(m_page, &WhatsappWebPage::browserStopped, this, &TWhatsappWebGateway::onBrowserStopped);
    connect(m_page, &WhatsappWebPage::pageAttached, this, [this]() {
        m_pageSince.start();
        if (m_showWhenAttached) {
            m_showWhenAttached = false;
            m_minimizeWhenAttached = false;
            m_page->showWindow();
        } else if (m_minimizeWhenAttached) {
            m_minimizeWhenAttached = false;
            m_page->minimizeWindow();
        }
    });

    m_tick.setInterval(m_settings.Config.AutoDelay);
    connect(&m_tick, &QTimer::timeout, this, &TWhatsappWebGateway::onTick);
    m_restart.setSingleShot(true);
    connect(&m_restart, &QTimer::timeout, this, [this]() {
        if (m_wanted) Start();
    });
}

TWhatsappWebGateway::~TWhatsappWebGateway() {
    m_wanted = false;
    m_restart.stop();
    m_tick.stop();
    if (!m_outbox.isEmpty()) qWarning("whatsapp: closing with %d texts not sent", int(m_outbox.size()));
    delete m_page;  // closes the browser; no handler of ours runs after this
    m_page = nullptr;
}

bool TWhatsappWebGateway::IsBrowserRunning() const { return m_page && m_page->isRunning(); }

qint64 TWhatsappWebGateway::BrowserProcessId() const {
    return IsBrowserRunning() ? m_page->browserProcessId() : 0;
}

bool TWhatsappWebGateway::Start() {
    m_wanted = true;
    if (!m_tick.isActive()) m_tick.start();
    if (m_page->isRunning()) return true;
    m_restart.stop();
    m_browserSince.start();
    QString error;
    if (!m_page->start(&error)) {
        scheduleRestart(error);
        return false;
    }
    return true;
}

void TWhatsappWebGateway::Send(const QString& PNumberPhone, const QString& PMessage) {
    if (!IsPlausibleChatId(PNumberPhone)) {
        qWarning("whatsapp: text to \"%s\" dropped: not a WhatsApp chat id",
                 qPrintable(PNumberPhone.left(80)));
        return;
    }
    const QString text = ExpandLineBreaks(PMessage);
    if (text.trimmed().isEmpty()) {
        qWarning("whatsapp: empty text to %s dropped", qPrintable(PNumberPhone));
        return;
    }
    m_outbox.enqueue({PNumberPhone, text});
}

void TWhatsappWebGateway::ReadMessages(const QString& vID) {
    if (!IsPlausibleChatId(vID)) {
        qWarning("whatsapp: cannot mark \"%s\" read: not a WhatsApp chat id", qPrintable(vID.left(80)));
        return;
    }
    // Until the page is there the mark waits; the chat is kept out of reports meanwhile.
    if (!m_connected) {
        m_readsWaiting.insert(vID);
        return;
    }
    markRead(vID);
}

void TWhatsappWebGateway::markRead(const QString& chatId) {
    m_readsWaiting.remove(chatId);
    ++m_readsInFlight[chatId];
    const quint64 generation = m_pageGeneration;
    m_page->callAdapter(QStringLiteral("markRead"), QJsonArray{chatId}, 30000,
                        [this, chatId, generation](const QJsonValue& value, const QString& error) {
                            if (--m_readsInFlight[chatId] <= 0) m_readsInFlight.remove(chatId);
                            m_readAt.insert(chatId, ++m_sequence);
                            const QString failure = error.isEmpty() ? AdapterCallFailure(value) : error;
                            if (failure.isEmpty()) return;
                            // A mark lost to a reload or a restart is retried once the page is
                            // back; WhatsApp refusing it is only logged (the chat then comes back).
                            if (generation != m_pageGeneration) {
                                m_readsWaiting.insert(chatId);
                                return;
                            }
                            qWarning("whatsapp: chat %s could not be marked read: %s", qPrintable(chatId),
                                     qPrintable(failure));
                        });
}

bool TWhatsappWebGateway::Auth(bool showWindow) {
    if (showWindow && !m_authenticated) Connect();
    return m_authenticated;
}

void TWhatsappWebGateway::FormQrCodeStart(bool show) {
    m_qrRequested = true;
    Start();
    if (show) showWindow();
    // WhatsApp stops refreshing an unscanned QR code after a while; ask for a fresh one now
    // if the page is up, or as soon as it reports that it is not paired.
    m_qrRefreshed = false;
    if (m_helloSeen && !m_authenticated) refreshQr();
}

void TWhatsappWebGateway::refreshQr() {
    m_qrRefreshed = true;
    m_page->callAdapter(
        QStringLiteral("refreshQr"), {}, 10000, [](const QJsonValue& value, const QString& error) {
            const QString failure = error.isEmpty() ? AdapterCallFailure(value) : error;
            if (!failure.isEmpty())
                qInfo("whatsapp: the QR code could not be refreshed: %s", qPrintable(failure));
        });
}

bool TWhatsappWebGateway::FormQrCodeShowing() const {
    return m_qrRequested && !m_authenticated && IsBrowserRunning();
}

void TWhatsappWebGateway::Connect() {
    Start();
    showWindow();
    if (!Auth(false)) FormQrCodeStart(true);
}

void TWhatsappWebGateway::showWindow() {
    if (m_page->isAttached())
        m_page->showWindow();
    else
        m_showWhenAttached = true;
}

void TWhatsappWebGateway::onTick() {
    if (!m_page->isAttached()) return;
    if (!m_connected) {
        refreshState();
        if (!m_helloSeen && m_pageSince.isValid() && m_pageSince.elapsed() > kPageLoadPatienceMs) {
            qWarning("whatsapp: WhatsApp Web did not come up; opening it again");
            m_pageSince.start();
            m_page->reload();
        }
        return;
    }
    pollUnread();
    sendNext();
}

void TWhatsappWebGateway::refreshState() {
    if (m_stateInFlight) return;
    m_stateInFlight = true;
    const quint64 generation = m_pageGeneration;
    m_page->callAdapter(QStringLiteral("state"), {}, 10000,
                        [this, generation](const QJsonValue& value, const QString& error) {
                            if (generation != m_pageGeneration) return;
                            m_stateInFlight = false;
                            WaPageState state;
                            // No adapter yet is the normal case while WhatsApp Web loads.
                            if (!error.isEmpty() || !ParseWaPageState(value.toObject(), &state, nullptr))
                                return;
                            m_helloSeen = true;
                            applyState(state);
                        });
}

void TWhatsappWebGateway::pollUnread() {
    if (m_pollInFlight) return;
    m_pollInFlight = true;
    // Only this poll can be affected by marks from now on; older ones have answered.
    m_readAt.clear();
    const quint64 startedAt = ++m_sequence;
    const quint64 generation = m_pageGeneration;
    const int timeoutMs = std::max(10000, 10 * m_settings.Config.AutoDelay);
    m_page->callAdapter(QStringLiteral("unread"), {}, timeoutMs,
                        [this, startedAt, generation](const QJsonValue& value, const QString& error) {
                            if (generation != m_pageGeneration) return;
                            m_pollInFlight = false;
                            if (!m_connected) return;
                            if (!error.isEmpty()) {
                                if (error != m_lastPollError)
                                    qWarning("whatsapp: cannot read the unread chats: %s", qPrintable(error));
                                m_lastPollError = error;
                                return;
                            }
                            m_lastPollError.clear();
                            QStringList problems;
                            QVector<WaChat> chats = ParseUnreadChats(value, &problems);
                            // The same bad chat comes back every tick; say so once.
                            if (problems != m_lastProblems) {
                                for (const QString& problem : problems)
                                    qWarning("whatsapp: unread chats: %s", qPrintable(problem));
                                m_lastProblems = problems;
                            }
                            chats.erase(std::remove_if(chats.begin(), chats.end(),
                                                       [&](const WaChat& chat) {
                                                           return m_readsWaiting.contains(chat.id) ||
                                                                  m_readsInFlight.contains(chat.id) ||
                                                                  m_readAt.value(chat.id) > startedAt;
                                                       }),
                                        chats.end());
                            if (!chats.isEmpty()) Q_EMIT OnGetUnReadMessages(chats);
                        });
}

void TWhatsappWebGateway::sendNext() {
    if (m_sendInFlight || m_outbox.isEmpty()) return;
    const Outgoing next = m_outbox.dequeue();
    m_sendInFlight = true;
    const quint64 generation = m_pageGeneration;
    m_page->callAdapter(QStringLiteral("send"), QJsonArray{next.chatId, next.text}, 60000,
                        [this, next, generation](const QJsonValue& value, const QString& error) {
                            if (generation == m_pageGeneration) m_sendInFlight = false;
                            const QString failure = error.isEmpty() ? AdapterCallFailure(value) : error;
                            // Whether a text caught by a reload went out is unknown; sending it
                            // again could double an order confirmation, so it is dropped too.
                            if (!failure.isEmpty())
                                qWarning("whatsapp: text to %s not delivered, dropped: %s",
                                         qPrintable(next.chatId), qPrintable(failure));
                        });
}

void TWhatsappWebGateway::onAdapterMessage(const QJsonObject& message) {
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("state")) {
        WaPageState state;
        QString error;
        if (!ParseWaPageState(message, &state, &error)) {
            qWarning("whatsapp: ignoring a page message: %s", qPrintable(error));
            return;
        }
        m_helloSeen = true;
        applyState(state);
    } else if (type == QLatin1String("hello")) {
        m_helloSeen = true;
        // The page works: a later failure starts again from the shortest pause.
        m_restartDelayMs = m_settings.restartDelayMs;
    } else if (type == QLatin1String("logout")) {
        qInfo("whatsapp: WhatsApp Web was logged out; the phone must be paired again");
        m_authenticated = false;
        setConnected(false);
    } else if (type == QLatin1String("qr_idle")) {
        if (m_qrRequested && !m_authenticated) refreshQr();
    } else if (type == QLatin1String("new_message")) {
        if (m_connected) pollUnread();
    }
}

void TWhatsappWebGateway::applyState(const WaPageState& state) {
    m_authenticated = state.authenticated;
    if (m_authenticated)
        m_qrRequested = false;
    else if (m_qrRequested && !m_qrRefreshed)
        refreshQr();
    setConnected(state.ready());
}

void TWhatsappWebGateway::setConnected(bool connected) {
    if (connected == m_connected) return;
    m_connected = connected;
    if (connected) {
        qInfo("whatsapp: connected");
        m_restartDelayMs = m_settings.restartDelayMs;
        const QSet<QString> waiting = m_readsWaiting;
        for (const QString& chatId : waiting) markRead(chatId);
        Q_EMIT OnConnected();
        Q_EMIT OnIsConnected(true);
    } else {
        qInfo("whatsapp: disconnected");
        Q_EMIT OnDisconnectedBrute();
        Q_EMIT OnIsConnected(false);
    }
}

void TWhatsappWebGateway::resetPageWork() {
    ++m_pageGeneration;
    m_pollInFlight = false;
    m_sendInFlight = false;
    m_stateInFlight = false;
    m_helloSeen = false;
    m_pageSince.start();
}

void TWhatsappWebGateway::onPageNavigated() {
    resetPageWork();
    setConnected(false);
}

void TWhatsappWebGateway::onBrowserStopped(const QString& reason) {
    resetPageWork();
    m_pageSince.invalidate();
    setConnected(false);
    if (!m_wanted) return;
    // The operator closed the window: the bot still needs WhatsApp, so it comes back, but
    // minimised and at once, out of the operator's way. Anything else is a failure: back off.
    // A browser that ends cleanly at once (its profile held by another desk) is a failure too.
    if (m_page->exitedCleanly() && m_browserSince.isValid() && m_browserSince.elapsed() > 10000) {
        qInfo("whatsapp: the WhatsApp window was closed; reopening it minimised");
        m_minimizeWhenAttached = true;
        Start();
        return;
    }
    scheduleRestart(reason);
}

void TWhatsappWebGateway::scheduleRestart(const QString& reason) {
    if (m_restart.isActive()) return;
    qWarning("whatsapp: %s; starting the browser again in %.1f s", qPrintable(reason),
             m_restartDelayMs / 1000.0);
    m_restart.start(m_restartDelayMs);
    m_restartDelayMs = std::min(2 * m_restartDelayMs, m_settings.restartDelayMaxMs);
}

}  // namespace ovreta
