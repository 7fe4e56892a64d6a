#pragma once
// A Chromium child process driven over the DevTools protocol through --remote-debugging-pipe:
// the browser reads commands on its descriptor 3 and writes replies and events on its
// descriptor 4, each message one JSON text ended by a NUL byte. No debugging port is ever
// opened, so no other program on the machine can take over the browser (and the paired
// WhatsApp in it). Everything here runs on the thread that owns the object and never blocks:
// reading and writing wait on socket notifiers.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

class QSocketNotifier;

namespace ovreta {

class ChromiumPipe : public QObject {
    Q_OBJECT
  public:
    // A command's answer: its "result" object, or an error text (the browser's error message,
    // or why the command never got an answer).
    struct Reply {
        QJsonObject result;
        QString error;
        bool ok() const { return error.isEmpty(); }
    };
    using ReplyHandler = std::function<void(const Reply&)>;

    explicit ChromiumPipe(QObject* parent = nullptr);
    ~ChromiumPipe() override;

    // Starts the browser; false (and why in errorString()) when it cannot even be started.
    bool start(const QString& program, const QStringList& arguments);
    bool isRunning() const;
    QString errorString() const { return m_error; }
    qint64 processId() const;
    // The browser ended by itself with success: its last window was closed by the user.
    bool exitedCleanly() const { return m_exitedCleanly; }

    // Sends one command, to the browser itself or, with a session id, to an attached target.
    // The handler (if any) runs later on this thread, once, with an error when the browser goes
    // away first; never after closeAndWait().
    void send(const QString& method, const QJsonObject& params = {}, const QString& sessionId = {},
              ReplyHandler handler = {});

    // Asks the browser to close (saving its profile) and waits at most timeoutMs for it to
    // exit, then kills it. Only for shutting down: this is the one place that waits.
    void closeAndWait(int timeoutMs);
    // Ends the browser at once (a browser that stopped answering).
    void kill();

  Q_SIGNALS:
    void eventReceived(const QString& method, const QJsonObject& params, const QString& sessionId);
    // The browser went away (exited, crashed, killed, or closed its end of the pipe). Emitted
    // once per start.
    void stopped(const QString& reason);

  private:
    void onReadable();
    void onWritable();
    void flushWrites();
    void dispatch(const QByteArray& message);
    void handleGone(const QString& reason);
    void closePipes();
    void failPending(const QString& reason);

    QProcess* m_process = nullptr;
    int m_toBrowser = -1;    // our end of the browser's descriptor 3
    int m_fromBrowser = -1;  // our end of the browser's descriptor 4
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QByteArray m_inbox;
    QByteArray m_outbox;
    qint64 m_nextId = 1;
    QHash<qint64, ReplyHandler> m_pending;
    QString m_error;
    bool m_goneReported = true;
    bool m_closing = false;
    bool m_exitedCleanly = false;
};

}  // namespace ovreta
