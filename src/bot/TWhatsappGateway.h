#pragma once
// What the desk and the bot ask of WhatsApp, and what it tells them. Implemented by the
// WhatsApp Web gateway (a real browser) and by the simulated gateway (chats in memory).
// Every call and every signal happens on the UI thread.
#include <QObject>
#include <QString>
#include <QVector>

namespace ovreta {

struct WaMessage {
    QString body;
    qint64 t = 0;        // time stamp, seconds
    bool fromMe = false;  // sent by the paired phone itself
};

struct WaChat {
    QString id;  // "5511987654321@c.us"
    bool isGroup = false;
    QVector<WaMessage> messages;
};

class TWhatsappGateway : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TWhatsappGateway() override = default;

    // Queues a text to a chat and returns at once. A line break is the two characters "\n"
    // or a real line break; both arrive as a line break.
    virtual void Send(const QString& PNumberPhone, const QString& PMessage) = 0;
    // Marks the chat's messages read; they are not reported again.
    virtual void ReadMessages(const QString& vID) = 0;
    // True when WhatsApp is already paired.
    virtual bool Auth(bool showWindow = false) = 0;
    // Shows the pairing QR code in the gateway's window.
    virtual void FormQrCodeStart(bool show = true) = 0;
    virtual bool FormQrCodeShowing() const = 0;
    // The connecting steps of the hidden connect button: show the window and the QR code
    // when not paired.
    virtual void Connect() = 0;

Q_SIGNALS:
    void OnGetUnReadMessages(const QVector<ovreta::WaChat>& chats);
    void OnConnected();
    void OnDisconnectedBrute();
    void OnIsConnected(bool connected);
};

}  // namespace ovreta

Q_DECLARE_METATYPE(ovreta::WaChat)
