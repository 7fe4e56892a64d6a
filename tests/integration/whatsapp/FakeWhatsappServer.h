#pragma once
// The stand-in for web.whatsapp.com in the gateway tests: a tiny HTTP server on a free loopback
// port. It serves the fake WhatsApp page from the test data, tells each page that loads what
// state to start in (/boot), hands it the test's commands (/commands, polled by the page), and
// collects what the page's fake WPP was asked to do (/report: sends, read marks, ...).
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class FakeWhatsappServer : public QObject {
    Q_OBJECT
  public:
    explicit FakeWhatsappServer(const QString& dataDir, QObject* parent = nullptr);
    bool listen();
    QString url() const;

    // What a page gets when it (re)loads: {authenticated, mode, chats, lids, refuse, ...}.
    void setBoot(const QJsonObject& boot) { m_boot = boot; }
    // A command for the page that is loaded now (or the next one to load).
    void command(const QJsonObject& command) { m_commands.append(command); }

    const QList<QJsonObject>& reports() const { return m_reports; }
    QList<QJsonObject> reportsOf(const QString& call) const;
    int pageLoads() const { return m_pageLoads; }

  Q_SIGNALS:
    void reported(const QJsonObject& report);

  private:
    void onConnection();
    void answer(class QTcpSocket* socket, const QByteArray& method, const QByteArray& path,
                const QByteArray& body);

    QString m_dataDir;
    QTcpServer m_server;
    QJsonObject m_boot;
    QJsonArray m_commands;
    QList<QJsonObject> m_reports;
    int m_pageLoads = 0;
};
