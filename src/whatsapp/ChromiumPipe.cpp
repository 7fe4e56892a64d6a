#include "whatsapp/ChromiumPipe.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <utility>

namespace ovreta {

namespace {

// A pipe whose both ends close on exec: only the two ends placed at 3 and 4 reach the browser.
bool makePipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0; }

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Commands carry the whole wa-js bundle (half a megabyte); a broken browser must not make the
// inbox grow without end either.
constexpr qsizetype kMaxMessageBytes = 64 * 1024 * 1024;

}  // namespace

ChromiumPipe::ChromiumPipe(QObject* parent) : QObject(parent) {}

ChromiumPipe::~ChromiumPipe() {
    if (m_process) {
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    closePipes();
    // Handlers may point into objects that are being destroyed too: drop them unrun.
    m_pending.clear();
}

bool ChromiumPipe::isRunning() const {
    return m_process && m_process->state() != QProcess::NotRunning && !m_goneReported;
}

qint64 ChromiumPipe::processId() const { return m_process ? m_process->processId() : 0; }

bool ChromiumPipe::start(const QString& program, const QStringList& arguments) {
    if (isRunning()) {
        m_error = QStringLiteral("the browser is already running");
        return false;
    }
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
        m_process->deleteLater();
        m_process = nullptr;
    }
    closePipes();
    m_inbox.clear();
    m_outbox.clear();
    m_closing = false;

    const QFileInfo info(program);
    if (program.isEmpty() || !info.isFile() || !info.isExecutable()) {
        m_error = program.isEmpty() ? QStringLiteral("no Chromium-based browser was found")
                                    : QStringLiteral("the browser %1 is not an executable file").arg(program);
        return false;
    }

    int toBrowser[2] = {-1, -1};
    int fromBrowser[2] = {-1, -1};
    if (!makePipe(toBrowser) || !makePipe(fromBrowser)) {
        m_error = QStringLiteral("cannot create the DevTools pipe: %1")
                      .arg(QString::fromLocal8Bit(strerror(errno)));
        closeFd(toBrowser[0]);
        closeFd(toBrowser[1]);
        return false;
    }
    const int childReads = toBrowser[0];
    const int childWrites = fromBrowser[1];

    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    if (!qEnvironmentVariableIsSet("OVRETA_BROWSER_LOG"))
        m_process->setStandardErrorFile(QProcess::nullDevice());
    else
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child between fork and exec, so only async-signal-safe calls. Either end may
    // itself sit at 3 or 4 already; moving both out of the way first keeps one dup2 from
    // overwriting the other. dup2 clears close-on-exec on the copies, which is what lets
    // exactly these two descriptors through.
    m_process->setChildProcessModifier([childReads, childWrites]() {
        const int r = ::fcntl(childReads, F_DUPFD_CLOEXEC, 100);
        const int w = ::fcntl(childWrites, F_DUPFD_CLOEXEC, 100);
        if (r < 0 || w < 0 || ::dup2(r, 3) != 3 || ::dup2(w, 4) != 4) ::_exit(127);
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        m_exitedCleanly = status == QProcess::NormalExit && code == 0;
        handleGone(status == QProcess::CrashExit
                       ? QStringLiteral("the browser crashed or was killed")
                       : QStringLiteral("the browser exited with code %1").arg(code));
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            handleGone(QStringLiteral("the browser failed to start: %1").arg(m_process->errorString()));
    });

    m_toBrowser = toBrowser[1];
    m_fromBrowser = fromBrowser[0];
    ::fcntl(m_toBrowser, F_SETFL, ::fcntl(m_toBrowser, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fromBrowser, F_SETFL, ::fcntl(m_fromBrowser, F_GETFL) | O_NONBLOCK);
    m_readNotifier = new QSocketNotifier(m_fromBrowser, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &ChromiumPipe::onReadable);
    m_writeNotifier = new QSocketNotifier(m_toBrowser, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &ChromiumPipe::onWritable);

    m_goneReported = false;
    m_exitedCleanly = false;
    m_error.clear();
    m_process->start();
    // Our copies of the child's ends must go, or we would never see end-of-file when it dies.
    ::close(childReads);
    ::close(childWrites);
    if (m_goneReported) {
        m_error = QStringLiteral("the browser failed to start: %1").arg(m_process->errorString());
        return false;
    }
    return true;
}

void ChromiumPipe::send(const QString& method, const QJsonObject& params, const QString& sessionId,
                        ReplyHandler handler) {
    if (m_goneReported || m_toBrowser < 0) {
        if (handler) handler(Reply{{}, QStringLiteral("the browser is not running")});
        return;
    }
    const qint64 id = m_nextId++;
    QJsonObject message{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    if (!sessionId.isEmpty()) message.insert(QStringLiteral("sessionId"), sessionId);
    if (handler) m_pending.insert(id, std::move(handler));
    m_outbox += QJsonDocument(message).toJson(QJsonDocument::Compact);
    m_outbox += '\0';
    flushWrites();
}

void ChromiumPipe::flushWrites() {
    while (!m_outbox.isEmpty() && m_toBrowser >= 0) {
        const ssize_t written = ::write(m_toBrowser, m_outbox.constData(), size_t(m_outbox.size()));
        if (written > 0) {
            m_outbox.remove(0, written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writeNotifier->setEnabled(true);
            return;
        }
        handleGone(QStringLiteral("the browser closed its end of the DevTools pipe"));
        return;
    }
    if (m_writeNotifier) m_writeNotifier->setEnabled(false);
}

void ChromiumPipe::onWritable() { flushWrites(); }

void ChromiumPipe::onReadable() {
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(m_fromBrowser, chunk, sizeof chunk);
        if (got > 0) {
            m_inbox.append(chunk, got);
            if (m_inbox.size() > kMaxMessageBytes) {
                qWarning("whatsapp: the browser sent an oversized DevTools message; restarting it");
                kill();
                return;
            }
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // End of file (or a read error): the browser is gone even if its process lingers.
        const QByteArray rest = m_inbox;
        m_inbox.clear();
        qsizetype start = 0;
        for (qsizetype end = rest.indexOf('\0'); end >= 0; end = rest.indexOf('\0', start)) {
            dispatch(rest.mid(start, end - start));
            start = end + 1;
        }
        // A browser that closes on its own (its last window closed) closes the pipe a moment
        // before it exits; wait for the exit to know which it was, but not for ever.
        if (m_process && m_process->state() != QProcess::NotRunning) {
            delete m_readNotifier;
            m_readNotifier = nullptr;
            QPointer<QProcess> process = m_process;
            QTimer::singleShot(3000, this, [this, process]() {
                if (process && process == m_process)
                    handleGone(QStringLiteral("the browser closed the DevTools pipe but did not exit"));
            });
            return;
        }
        handleGone(QStringLiteral("the browser closed the DevTools pipe"));
        return;
    }
    // Dispatching may start a new browser or destroy this one's pipes, so cut messages first.
    QList<QByteArray> messages;
    qsizetype start = 0;
    for (qsizetype end = m_inbox.indexOf('\0'); end >= 0; end = m_inbox.indexOf('\0', start)) {
        messages.append(m_inbox.mid(start, end - start));
        start = end + 1;
    }
    m_inbox.remove(0, start);
    for (const QByteArray& message : messages) dispatch(message);
}

void ChromiumPipe::dispatch(const QByteArray& message) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(message, &parseError);
    if (!doc.isObject()) {
        qWarning("whatsapp: ignoring a DevTools message that is not a JSON object (%s)",
                 qPrintable(parseError.errorString()));
        return;
    }
    const QJsonObject object = doc.object();
    if (object.contains(QStringLiteral("id"))) {
        const qint64 id = object.value(QStringLiteral("id")).toInteger(-1);
        ReplyHandler handler = m_pending.take(id);
        if (!handler) return;
        Reply reply;
        if (object.contains(QStringLiteral("error"))) {
            const QJsonObject error = object.value(QStringLiteral("error")).toObject();
            reply.error =
                error.value(QStringLiteral("message")).toString(QStringLiteral("unknown DevTools error"));
        } else {
            reply.result = object.value(QStringLiteral("result")).toObject();
        }
        handler(reply);
        return;
    }
    const QString method = object.value(QStringLiteral("method")).toString();
    if (method.isEmpty()) return;
    Q_EMIT eventReceived(method, object.value(QStringLiteral("params")).toObject(),
                         object.value(QStringLiteral("sessionId")).toString());
}

void ChromiumPipe::handleGone(const QString& reason) {
    if (m_goneReported) return;
    m_goneReported = true;
    closePipes();
    if (m_process && m_process->state() != QProcess::NotRunning) m_process->kill();
    failPending(reason);
    if (!m_closing) Q_EMIT stopped(reason);
}

void ChromiumPipe::failPending(const QString& reason) {
    const auto pending = std::exchange(m_pending, {});
    // Closing happens while the owners of these handlers are being destroyed.
    if (m_closing) return;
    for (const ReplyHandler& handler : pending) handler(Reply{{}, reason});
}

void ChromiumPipe::closePipes() {
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    closeFd(m_toBrowser);
    closeFd(m_fromBrowser);
    m_outbox.clear();
}

void ChromiumPipe::kill() {
    if (m_process && m_process->state() != QProcess::NotRunning) m_process->kill();
    handleGone(QStringLiteral("the browser was stopped"));
}

void ChromiumPipe::closeAndWait(int timeoutMs) {
    if (!m_process) return;
    m_closing = true;
    if (!m_goneReported && m_toBrowser >= 0) {
        send(QStringLiteral("Browser.close"));
        // The pipe is non-blocking; at shutdown a short busy wait for the last bytes is fine.
        for (int tries = 0; tries < 100 && !m_outbox.isEmpty() && m_toBrowser >= 0; ++tries) {
            flushWrites();
            if (!m_outbox.isEmpty()) ::usleep(10000);
        }
    }
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(timeoutMs)) {
        qWarning("whatsapp: the browser did not close in time; killing it");
        m_process->kill();
        m_process->waitForFinished(2000);
    }
    handleGone(QStringLiteral("the browser was closed"));
}

}  // namespace ovreta
