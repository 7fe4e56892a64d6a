#pragma once
// The browser and its one WhatsApp Web tab, seen from the desk: starts Chromium, attaches to
// its page, puts wa-js and our adapter into every document before WhatsApp's own scripts,
// and carries the adapter's JSON both ways. What the JSON means is the gateway's business.
#include "whatsapp/ChromiumPipe.h"
#include "whatsapp/TWhatsappWebSettings.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

namespace ovreta {

class WhatsappWebPage : public QObject {
    Q_OBJECT
  public:
    // The value an adapter call resolved to, or why there is none.
    using ResultHandler = std::function<void(const QJsonValue& value, const QString& error)>;

    static constexpr const char* kBindingName = "__ovretaBridge";

    explicit WhatsappWebPage(const TWhatsappWebSettings& settings, QObject* parent = nullptr);
    ~WhatsappWebPage() override;

    // Starts the browser; false with the reason when it cannot. The page comes up later
    // (pageAttached), or the attempt ends in browserStopped.
    bool start(QString* error = nullptr);
    bool isRunning() const { return m_pipe.isRunning(); }
    bool isAttached() const { return !m_sessionId.isEmpty(); }
    qint64 browserProcessId() const { return m_pipe.processId(); }
    bool exitedCleanly() const { return m_pipe.exitedCleanly(); }
    // Closes the browser the polite way (it saves its profile), waiting a few seconds at most.
    void close();
    // Kills the browser; used when the page is beyond repair (crashed, detached).
    void kill(const QString& reason);

    // Runs `window.__ovreta.<function>(...arguments)` in the page and hands back what its
    // promise resolved to. Arguments travel as JSON, never pasted into code as text. The
    // handler runs exactly once, with an error after timeoutMs.
    void callAdapter(const QString& function, const QJsonArray& arguments, int timeoutMs,
                     ResultHandler handler);

    // Brings the browser window forward, maximised.
    void showWindow();
    // Puts the browser window out of the way (a restart the operator did not ask for).
    void minimizeWindow();
    // Opens the WhatsApp Web address again (a page that never loaded, e.g. no network then).
    void reload();

  Q_SIGNALS:
    void pageAttached();
    // A JSON object the adapter posted through the binding (already parsed, not yet checked).
    void adapterMessage(const QJsonObject& message);
    // The tab started a new document: whatever the old one said no longer holds.
    void pageNavigated();
    void browserStopped(const QString& reason);

  private:
    void onEvent(const QString& method, const QJsonObject& params, const QString& sessionId);
    void onBrowserStopped(const QString& reason);
    void onBrowserVersion(const ChromiumPipe::Reply& reply);
    void attachToFirstPage();
    void attach(const QString& targetId);
    void setUpSession();
    void navigate();
    void setWindowStates(const QStringList& states);
    QString pageScript(QString* error) const;

    TWhatsappWebSettings m_settings;
    ChromiumPipe m_pipe;
    QString m_userAgent;
    QString m_targetId;
    QString m_sessionId;
    bool m_attaching = false;
    QSet<int> m_mainContexts;  // the top frame's default execution contexts
};

}  // namespace ovreta
