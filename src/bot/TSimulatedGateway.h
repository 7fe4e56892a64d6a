#pragma once
// A WhatsApp without a phone: chats kept in memory. The test, runner or simulator side puts
// customer messages in; the gateway reports the unread ones (at once and then every interval
// until ReadMessages) exactly as the real one does, and records what the bot sent.
#include <QHash>
#include <QStringList>
#include <QTimer>
#include "bot/TWhatsappGateway.h"

namespace ovreta {

class TSimulatedGateway : public TWhatsappGateway {
    Q_OBJECT
  public:
    explicit TSimulatedGateway(QObject* parent = nullptr);

    void Send(const QString& PNumberPhone, const QString& PMessage) override;
    void ReadMessages(const QString& vID) override;
    bool Auth(bool showWindow = false) override;
    void FormQrCodeStart(bool show = true) override;
    bool FormQrCodeShowing() const override;
    void Connect() override;

    // A customer's message arrives; it is reported at once.
    void InjectMessage(const QString& chatId, const QString& body, qint64 t, bool isGroup = false,
                       bool fromMe = false);
    // Emits OnGetUnReadMessages with every chat that has unread messages (nothing when none).
    void ReportUnread();
    // How often unread chats are reported again until read; 0 stops the repetition.
    void setReportIntervalMs(int ms);

    // What Send delivered to a chat, in order, with line breaks as real line breaks.
    QStringList sent(const QString& chatId) const { return m_sent.value(chatId); }
    // The same, emptying the record.
    QStringList takeSent(const QString& chatId) { return m_sent.take(chatId); }
    int sentCount() const { return m_sentTotal; }
    // How many times ReadMessages was called for a chat.
    int readCount(const QString& chatId) const { return m_reads.value(chatId); }
    bool hasUnread(const QString& chatId) const;

    // The text as a phone shows it: the two characters backslash-n become a line break.
    static QString Delivered(const QString& text);

  Q_SIGNALS:
    // A text the bot sent (already delivered form).
    void MessageSent(const QString& chatId, const QString& text);

  private:
    struct Chat {
        bool isGroup = false;
        QVector<WaMessage> unread;
    };
    QHash<QString, Chat> m_chats;
    QStringList m_order;  // chats in the order they first wrote
    QHash<QString, QStringList> m_sent;
    QHash<QString, int> m_reads;
    int m_sentTotal = 0;
    bool m_qrShowing = false;
    QTimer m_timer;
};

}  // namespace ovreta
