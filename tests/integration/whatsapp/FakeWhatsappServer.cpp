/*
 * Runs a minimal HTTP/1.1 responder on a loopback port picked by the OS. Each accepted socket
 * collects bytes until the header block ends and Content-Length body bytes have arrived; then
 * answer routes the request by its path. Static routes read files from the data directory, /boot
 * returns the stored boot object, and /commands returns the queued commands and then empties the
 * queue, so each command reaches one poll only. POST /report records the JSON and emits reported.
 * Every response closes its connection.
 */
#include "FakeWhatsappServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QTcpSocket>

FakeWhatsappServer::FakeWhatsappServer(const QString& dataDir, QObject* parent)
    : QObject(parent), m_dataDir(dataDir) {
    connect(&m_server, &QTcpServer::newConnection, this, &FakeWhatsappServer::onConnection);
}

// Port 0 lets the OS choose a free port. url reads serverPort, so listen must succeed before url
// is useful.
bool FakeWhatsappServer::listen() { return m_server.listen(QHostAddress::LocalHost, 0); }

QString FakeWhatsappServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort());
}

// Keeps arrival order, matching on the report's "call" field.
QList<QJsonObject> FakeWhatsappServer::reportsOf(const QString& call) const {
    QList<QJsonObject> out;
    for (const QJsonObject& report : m_reports) {
        if (report.value(QStringLiteral("call")).toString() == call) out.append(report);
    }
    return out;
}

void FakeWhatsappServer::onConnection() {
    // Several connections can be pending for one newConnection signal, so all of them are taken.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Each socket gets its own buffer, kept alive by the lambda between readyRead calls.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer]() {
            buffer->append(socket->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0) return;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            qsizetype length = 0;
            for (const QByteArray& line : lines) {
                // The header name is compared case-insensitively; mid(15) skips the 15 characters
                // of "content-length:". Without this header the body length stays 0.
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // Waits for the whole body: with the header ending at 100 and a length of 20, it needs
            // 124 bytes.
            if (buffer->size() < headerEnd + 4 + length) return;
            const QByteArray body = buffer->mid(headerEnd + 4, length);
            buffer->clear();
            answer(socket, requestLine.value(0), requestLine.value(1), body);
        });
    }
}

void FakeWhatsappServer::answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& path,
                                const QByteArray& body) {
    QByteArray status = "200 OK";
    QByteArray type = "application/json";
    QByteArray content;
    // The query string is dropped before routing.
    const QByteArray route = path.split('?').value(0);
    if (route == "/" || route == "/fake-wpp.js" || route == "/frame.html") {
        const QString name =
            route == "/" ? QStringLiteral("fake-whatsapp.html") : QString::fromLatin1(route.mid(1));
        QFile file(m_dataDir + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly)) {
            content = file.readAll();
            type = name.endsWith(QLatin1String(".js")) ? "text/javascript" : "text/html; charset=utf-8";
            // Only loads of the main page are counted.
            if (route == "/") ++m_pageLoads;
        } else {
            status = "404 Not Found";
        }
    } else if (route == "/boot") {
        content = QJsonDocument(m_boot).toJson(QJsonDocument::Compact);
    } else if (route == "/commands") {
        content = QJsonDocument(m_commands).toJson(QJsonDocument::Compact);
        m_commands = QJsonArray();
    } else if (route == "/report" && method == "POST") {
        // Invalid JSON yields an empty object, which is still recorded and signalled.
        const QJsonObject report = QJsonDocument::fromJson(body).object();
        m_reports.append(report);
        Q_EMIT reported(report);
        content = "{}";
    } else {
        status = "404 Not Found";
    }
    // no-store keeps the browser from caching boot and command replies between polls.
    QByteArray response = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                          "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(content.size()) + "\r\n\r\n" + content;
    socket->write(response);
    socket->disconnectFromHost();
}
