#pragma once
// WhatsApp through WhatsApp Web in the system's Chromium. The desk owns one (TInject1) for
// the whole run. The browser is a child process with its own persistent profile, so the
// pairing survives restarts; it is restarted with a growing pause whenever it goes away.
// Unread chats are read and one queued text is sent every Config.AutoDelay.
#include "bot/TWhatsappGateway.h"
#include "whatsapp/TWhatsappWebSettings.h"
#include "whatsapp/WaPageMessages.h"

#include <QElapsedTimer>
#include <QHash>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace ovreta {

class WhatsappWebPage;

class TWhatsappWebGateway : public TWhatsappGateway {
    Q_OBJECT
  public:
    explicit TWhatsappWebGateway(const TWhatsappWebSettings& settings = {}, QObject* parent = nullptr);
    // Closes the browser (politely, so its profile is saved).
    ~TWhatsappWebGateway() override;

    void Send(const QString& PNumberPhone, const QString& PMessage) override;
    void ReadMessages(const QString& vID) override;
    bool Auth(bool showWindow = false) override;
    void FormQrCodeStart(bool show = true) override;
    bool FormQrCodeShowing() const override;
    void Connect() override;

    // Starts the browser if it is not running; Connect() does this too. False (with a
    // warning) when no browser can be started; the gateway then keeps trying.
    bool Start();
    bool IsConnected() const { return m_connected; }
    bool IsBrowserRunning() const;
    qint64 BrowserProcessId() const;
    int PendingTexts() const { return int(m_outbox.size()); }
    const TWhatsappWebSettings& Settings() const { return m_settings; }

  private:
    struct Outgoing {
        QString chatId;
        QString text;
    };

    void onAdapterMessage(const QJsonObject& message);
    void markRead(const QString& chatId);
    void showWindow();
    void refreshQr();
    void resetPageWork();
    void onPageNavigated();
    void onBrowserStopped(const QString& reason);
    void onTick();
    void pollUnread();
    void sendNext();
    void refreshState();
    void applyState(const WaPageState& state);
    void setConnected(bool connected);
    void scheduleRestart(const QString& reason);

    TWhatsappWebSettings m_settings;
    WhatsappWebPage* m_page = nullptr;
    QTimer m_tick;
    QTimer m_restart;
    int m_restartDelayMs = 0;
    bool m_wanted = false;  // started once: keep a browser running from now on
    bool m_connected = false;
    bool m_authenticated = false;
    bool m_qrRequested = false;
    bool m_qrRefreshed = false;  // once per request, not on every state report
    bool m_pollInFlight = false;
    bool m_sendInFlight = false;
    bool m_stateInFlight = false;
    bool m_helloSeen = false;  // the adapter has spoken in the current document
    bool m_showWhenAttached = false;
    bool m_minimizeWhenAttached = false;
    QElapsedTimer m_pageSince;
    QElapsedTimer m_browserSince;
    quint64 m_pageGeneration = 0;  // bumped on every new document or browser
    QQueue<Outgoing> m_outbox;
    // Ordering of polls against read marks: a chat read (or being read) after a poll started is
    // left out of that poll's report, or the bot would see the same messages twice.
    quint64 m_sequence = 0;
    quint64 m_pollStartedAt = 0;
    QHash<QString, quint64> m_readAt;
    QHash<QString, int> m_readsInFlight;
    QSet<QString> m_readsWaiting;  // asked for while disconnected
    QStringList m_lastProblems;
    QString m_lastPollError;
};

}  // namespace ovreta
