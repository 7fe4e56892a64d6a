/*
 * Keeps chats in memory and behaves like a gateway with a phone behind it. InjectMessage adds a
 * message to the chat's unread list and reports it at once; the timer then repeats ReportUnread
 * each interval, and ReportUnread stops the timer once no chat has unread messages. ReadMessages
 * empties a chat's unread list. Send records the delivered text per chat and emits MessageSent.
 * Auth always returns true, and Connect emits both connected signals at once.
 */
#include "bot/TSimulatedGateway.h"

namespace ovreta {

TSimulatedGateway::TSimulatedGateway(QObject* parent) : TWhatsappGateway(parent) {
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TSimulatedGateway::ReportUnread);
}

// For example, "a\\nb" becomes "a", a line break, then "b"; real line breaks are left as they are.
QString TSimulatedGateway::Delivered(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return out;
}

void TSimulatedGateway::Send(const QString& PNumberPhone, const QString& PMessage) {
    const QString text = Delivered(PMessage);
    m_sent[PNumberPhone].append(text);
    ++m_sentTotal;
    Q_EMIT MessageSent(PNumberPhone, text);
}

// The read is counted even for a chat that never wrote.
void TSimulatedGateway::ReadMessages(const QString& vID) {
    ++m_reads[vID];
    auto it = m_chats.find(vID);
    if (it != m_chats.end()) it->unread.clear();
}

bool TSimulatedGateway::Auth(bool) { return true; }

void TSimulatedGateway::FormQrCodeStart(bool show) { m_qrShowing = show; }

bool TSimulatedGateway::FormQrCodeShowing() const { return m_qrShowing; }

void TSimulatedGateway::Connect() {
    Q_EMIT OnConnected();
    Q_EMIT OnIsConnected(true);
}

bool TSimulatedGateway::hasUnread(const QString& chatId) const {
    auto it = m_chats.constFind(chatId);
    return it != m_chats.constEnd() && !it->unread.isEmpty();
}

void TSimulatedGateway::InjectMessage(const QString& chatId, const QString& body, qint64 t, bool isGroup,
                                      bool fromMe) {
    if (!m_chats.contains(chatId)) m_order.append(chatId);
    Chat& chat = m_chats[chatId];
    chat.isGroup = isGroup;
    chat.unread.append(WaMessage{body, t, fromMe});
    ReportUnread();
    // The timer is started only when the interval is positive, so setReportIntervalMs(0) limits
    // each message to the single immediate report.
    if (m_timer.interval() > 0 && !m_timer.isActive()) m_timer.start();
}

void TSimulatedGateway::ReportUnread() {
    QVector<WaChat> chats;
    for (const QString& id : std::as_const(m_order)) {
        // Going through m_order keeps reports in first-write order, which QHash iteration would
        // not give.
        const Chat& c = m_chats[id];
        if (!c.unread.isEmpty()) chats.append(WaChat{id, c.isGroup, c.unread});
    }
    if (chats.isEmpty()) {
        m_timer.stop();
        return;
    }
    Q_EMIT OnGetUnReadMessages(chats);
}

void TSimulatedGateway::setReportIntervalMs(int ms) {
    m_timer.setInterval(ms);
    if (ms <= 0) m_timer.stop();
}

}  // namespace ovreta
