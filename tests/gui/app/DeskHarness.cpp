/*
 * Builds a desk in the order the program does and offers the login steps tests repeat. An optional
 * connection.dat is written into a temporary directory, then the access prompt and the main window
 * are built, and the main window is shown. The destructor first waits for any running background
 * task, then destroys the window before the prompt it refers to. login() types into the three
 * boxes, clicks ENTRAR and waits on loginConcluido for the completion's reply.
 */
#include "DeskHarness.h"

#include "ui/TBackgroundTask.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

namespace ovreta::test {

// The file is written before TfrmPrincipal is built, because the window receives its path at
// construction.
Desk::Desk(const std::optional<std::string>& url, const QString& version) {
    if (url) {
        QFile f(connectionPath());
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write connection.dat");
        f.write(QByteArray::fromStdString(*url) + "\n");
    }
    // The prompt is created before the window, which is given a reference to it.
    m_acesso = std::make_unique<TfrmPermissaoAcesso>(m_db);
    m_window =
        std::make_unique<TfrmPrincipal>(m_db, m_loading, *m_acesso, QStringList{connectionPath()}, version);
    m_window->show();
}

Desk::~Desk() {
    // A task still running would complete into a dead window; its guard drops the completion,
    // but the body must not outlive the data module it reads.
    if (m_window) (void)QTest::qWaitFor([this] { return !m_window->tarefa().isRunning(); }, 60000);
    // The window goes before the prompt it holds a reference to.
    m_window.reset();
    m_acesso.reset();
}

QString Desk::connectionPath() const { return m_dir.filePath(QStringLiteral("connection.dat")); }

void Desk::fill(const QString& merchant, const QString& user, const QString& password) {
    const QStringList names{QStringLiteral("edtMerchant"), QStringLiteral("edtUsuario"),
                            QStringLiteral("edtSenha")};
    const QStringList values{merchant, user, password};
    // Each box is cleared and then typed into with key events, so the new text replaces the old
    // one and arrives as a user's typing would.
    for (int i = 0; i < names.size(); ++i) {
        QLineEdit* e = edit(names[i]);
        e->clear();
        QTest::keyClicks(e, values[i]);
    }
}

QString Desk::login(const QString& merchant, const QString& user, const QString& password) {
    fill(merchant, user, password);
    QSignalSpy done(m_window.get(), &TfrmPrincipal::loginConcluido);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("btEntrar")), Qt::LeftButton);
    // The completion may already have fired during the click; the test waits only when the spy is
    // still empty. After 60 s the marker "<no completion>" comes back instead of a reply.
    if (done.isEmpty() && !done.wait(60000)) return QStringLiteral("<no completion>");
    return done.takeFirst().at(0).toString();
}

// Logged in means the login panel is hidden and the main panel is visible, both at once.
bool Desk::loggedIn() {
    return !find<QWidget>(QStringLiteral("pnLogin"))->isVisible() &&
           find<QWidget>(QStringLiteral("pnPrincipal"))->isVisible();
}

}  // namespace ovreta::test
