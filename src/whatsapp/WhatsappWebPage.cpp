#include "whatsapp/WhatsappWebPage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>

#include <unistd.h>
#include <memory>

namespace ovreta {

namespace {

QString readScript(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Bindings report at most small JSON objects; anything bigger is not our adapter talking.
constexpr qsizetype kMaxBindingPayload = 64 * 1024;

}  // namespace

WhatsappWebPage::WhatsappWebPage(const TWhatsappWebSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings) {
    connect(&m_pipe, &ChromiumPipe::eventReceived, this, &WhatsappWebPage::onEvent);
    connect(&m_pipe, &ChromiumPipe::stopped, this, &WhatsappWebPage::onBrowserStopped);
}

WhatsappWebPage::~WhatsappWebPage() { close(); }

bool WhatsappWebPage::start(QString* error) {
    const QString program = FindWhatsappBrowser(m_settings.browserPath);
    m_targetId.clear();
    m_sessionId.clear();
    m_mainContexts.clear();
    m_attaching = false;
    if (!m_pipe.start(program, WhatsappBrowserArguments(m_settings, ::geteuid() == 0))) {
        if (error) *error = m_pipe.errorString();
        return false;
    }
    m_pipe.send(QStringLiteral("Browser.getVersion"), {}, {},
                [this](const ChromiumPipe::Reply& reply) { onBrowserVersion(reply); });
    return true;
}

void WhatsappWebPage::onBrowserVersion(const ChromiumPipe::Reply& reply) {
    if (!reply.ok()) return;  // the browser is already gone; browserStopped says so
    m_userAgent = PlainChromeUserAgent(reply.result.value(QStringLiteral("userAgent")).toString());
    qInfo("whatsapp: %s answers through the DevTools pipe",
          qPrintable(reply.result.value(QStringLiteral("product")).toString()));
    // Target events tell us when the app window's tab appears (it may not exist yet) and
    // when it goes away.
    m_pipe.send(QStringLiteral("Target.setDiscoverTargets"), {{QStringLiteral("discover"), true}});
    attachToFirstPage();
}

void WhatsappWebPage::attachToFirstPage() {
    m_pipe.send(QStringLiteral("Target.getTargets"), {}, {}, [this](const ChromiumPipe::Reply& reply) {
        if (!reply.ok() || m_attaching || !m_sessionId.isEmpty()) return;
        const QJsonArray targets = reply.result.value(QStringLiteral("targetInfos")).toArray();
        for (const QJsonValue& target : targets) {
            const QJsonObject info = target.toObject();
            if (info.value(QStringLiteral("type")).toString() == QLatin1String("page")) {
                attach(info.value(QStringLiteral("targetId")).toString());
                return;
            }
        }
        // No tab yet: Target.targetCreated will bring it.
    });
}

void WhatsappWebPage::attach(const QString& targetId) {
    if (targetId.isEmpty() || m_attaching || !m_sessionId.isEmpty()) return;
    m_attaching = true;
    m_targetId = targetId;
    const QJsonObject params{{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}};
    m_pipe.send(QStringLiteral("Target.attachToTarget"), params, {},
                [this](const ChromiumPipe::Reply& reply) {
                    m_attaching = false;
                    if (!reply.ok()) {
                        qWarning("whatsapp: cannot attach to the browser tab: %s", qPrintable(reply.error));
                        kill(QStringLiteral("the browser tab could not be attached"));
                        return;
                    }
                    m_sessionId = reply.result.value(QStringLiteral("sessionId")).toString();
                    setUpSession();
                });
}

QString WhatsappWebPage::pageScript(QString* error) const {
    QString script;
    if (m_settings.injectWaJs) {
        const QString waJs = readScript(m_settings.waJsFile, error);
        if (waJs.isEmpty()) return {};
        // wa-js belongs in WhatsApp's top document only, not in every iframe it opens.
        script += QStringLiteral(
            "if (window.top === window) {\nwindow.WPPConfig = {disableGoogleAnalytics: true};\n");
        script += waJs;
        script += QStringLiteral("\n}\n");
    }
    const QString adapter = readScript(QStringLiteral(":/ovreta/whatsapp/adapter.js"), error);
    if (adapter.isEmpty()) return {};
    return script + adapter;
}

void WhatsappWebPage::setUpSession() {
    QString error;
    const QString script = pageScript(&error);
    if (script.isEmpty()) {
        // Without its scripts the page can never connect; restarting would not help either.
        qCritical("whatsapp: %s", qPrintable(error));
    }
    const QString session = m_sessionId;
    // The tab handles these concurrently (a navigation can commit before Page.enable answers),
    // so the navigation waits until every one of them has answered: only then is the script
    // sure to run in WhatsApp's first document.
    struct Setup {
        int waiting = 0;
        QString failure;
    };
    auto setup = std::make_shared<Setup>();
    const auto step = [this, setup, session](const QString& method, const QJsonObject& params) {
        ++setup->waiting;
        m_pipe.send(
            method, params, session, [this, setup, session, method](const ChromiumPipe::Reply& reply) {
                if (!reply.ok() && setup->failure.isEmpty())
                    setup->failure = method + QStringLiteral(": ") + reply.error;
                if (--setup->waiting > 0 || session != m_sessionId) return;
                if (!setup->failure.isEmpty()) {
                    qWarning("whatsapp: cannot prepare the WhatsApp Web tab: %s", qPrintable(setup->failure));
                    kill(QStringLiteral("the WhatsApp Web tab could not be prepared"));
                    return;
                }
                navigate();
            });
    };
    step(QStringLiteral("Page.enable"), {});
    step(QStringLiteral("Runtime.enable"), {});
    step(QStringLiteral("Emulation.setUserAgentOverride"), {{QStringLiteral("userAgent"), m_userAgent}});
    step(QStringLiteral("Runtime.addBinding"), {{QStringLiteral("name"), QLatin1String(kBindingName)}});
    if (!script.isEmpty())
        step(QStringLiteral("Page.addScriptToEvaluateOnNewDocument"), {{QStringLiteral("source"), script}});
    Q_EMIT pageAttached();
}

void WhatsappWebPage::onEvent(const QString& method, const QJsonObject& params, const QString& sessionId) {
    if (sessionId.isEmpty()) {
        if (method == QLatin1String("Target.targetCreated")) {
            const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
            if (m_sessionId.isEmpty() &&
                info.value(QStringLiteral("type")).toString() == QLatin1String("page"))
                attach(info.value(QStringLiteral("targetId")).toString());
        } else if (method == QLatin1String("Target.targetDestroyed")) {
            if (!m_targetId.isEmpty() && params.value(QStringLiteral("targetId")).toString() == m_targetId)
                kill(QStringLiteral("the WhatsApp Web tab was closed"));
        } else if (method == QLatin1String("Target.detachedFromTarget")) {
            if (!m_sessionId.isEmpty() && params.value(QStringLiteral("sessionId")).toString() == m_sessionId)
                kill(QStringLiteral("the WhatsApp Web tab was detached"));
        } else if (method == QLatin1String("Target.targetCrashed")) {
            if (params.value(QStringLiteral("targetId")).toString() == m_targetId)
                kill(QStringLiteral("the WhatsApp Web tab crashed"));
        }
        return;
    }
    if (sessionId != m_sessionId) return;

    if (method == QLatin1String("Runtime.bindingCalled")) {
        if (params.value(QStringLiteral("name")).toString() != QLatin1String(kBindingName)) return;
        // Only our adapter in the top document may talk; frames inside WhatsApp may not.
        if (!m_mainContexts.contains(params.value(QStringLiteral("executionContextId")).toInt(-1))) return;
        const QString payload = params.value(QStringLiteral("payload")).toString();
        if (payload.size() > kMaxBindingPayload) {
            qWarning("whatsapp: ignoring an oversized message from the page");
            return;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8());
        if (!doc.isObject()) {
            qWarning("whatsapp: ignoring a page message that is not a JSON object");
            return;
        }
        Q_EMIT adapterMessage(doc.object());
    } else if (method == QLatin1String("Runtime.executionContextCreated")) {
        const QJsonObject context = params.value(QStringLiteral("context")).toObject();
        const QJsonObject aux = context.value(QStringLiteral("auxData")).toObject();
        // The top frame's id is its tab's target id.
        if (aux.value(QStringLiteral("isDefault")).toBool() &&
            aux.value(QStringLiteral("frameId")).toString() == m_targetId)
            m_mainContexts.insert(context.value(QStringLiteral("id")).toInt(-1));
    } else if (method == QLatin1String("Runtime.executionContextDestroyed")) {
        m_mainContexts.remove(params.value(QStringLiteral("executionContextId")).toInt(-1));
    } else if (method == QLatin1String("Runtime.executionContextsCleared")) {
        m_mainContexts.clear();
    } else if (method == QLatin1String("Page.frameNavigated")) {
        const QJsonObject frame = params.value(QStringLiteral("frame")).toObject();
        if (!frame.contains(QStringLiteral("parentId"))) Q_EMIT pageNavigated();
    } else if (method == QLatin1String("Inspector.targetCrashed")) {
        kill(QStringLiteral("the WhatsApp Web tab crashed"));
    }
}

void WhatsappWebPage::callAdapter(const QString& function, const QJsonArray& arguments, int timeoutMs,
                                  ResultHandler handler) {
    if (m_sessionId.isEmpty()) {
        handler({}, QStringLiteral("the WhatsApp Web tab is not ready"));
        return;
    }
    // One shared slot: whichever comes first, the answer or the deadline, takes the handler.
    auto slot = std::make_shared<ResultHandler>(std::move(handler));
    auto* deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [slot, deadline, function]() {
        deadline->deleteLater();
        if (auto h = std::exchange(*slot, nullptr))
            h({}, QStringLiteral("%1 got no answer in time").arg(function));
    });
    deadline->start(timeoutMs);

    const QString args = QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    const QString expression =
        QStringLiteral(
            "(() => { const a = window.__ovreta; if (!a) throw new Error('the Ovreta adapter is "
            "not in the page'); return a.%1(...%2); })()")
            .arg(function, args);
    const QJsonObject params{{QStringLiteral("expression"), expression},
                             {QStringLiteral("awaitPromise"), true},
                             {QStringLiteral("returnByValue"), true}};
    QPointer<QTimer> guard(deadline);
    m_pipe.send(
        QStringLiteral("Runtime.evaluate"), params, m_sessionId,
        [slot, guard](const ChromiumPipe::Reply& reply) {
            if (guard) guard->deleteLater();
            auto h = std::exchange(*slot, nullptr);
            if (!h) return;
            if (!reply.ok()) {
                h({}, reply.error);
                return;
            }
            const QJsonObject details = reply.result.value(QStringLiteral("exceptionDetails")).toObject();
            if (!details.isEmpty()) {
                const QJsonObject exception = details.value(QStringLiteral("exception")).toObject();
                QString text = exception.value(QStringLiteral("description")).toString();
                if (text.isEmpty())
                    text = details.value(QStringLiteral("text")).toString(QStringLiteral("script error"));
                h({}, text.section(QLatin1Char('\n'), 0, 0));
                return;
            }
            h(reply.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")), {});
        });
}

void WhatsappWebPage::showWindow() {
    // A minimised window must be restored before it can be maximised.
    setWindowStates({QStringLiteral("normal"), QStringLiteral("maximized")});
    if (!m_sessionId.isEmpty()) m_pipe.send(QStringLiteral("Page.bringToFront"), {}, m_sessionId);
}

void WhatsappWebPage::minimizeWindow() { setWindowStates({QStringLiteral("minimized")}); }

void WhatsappWebPage::setWindowStates(const QStringList& states) {
    if (m_targetId.isEmpty() || m_settings.headless) return;
    m_pipe.send(QStringLiteral("Browser.getWindowForTarget"), {{QStringLiteral("targetId"), m_targetId}}, {},
                [this, states](const ChromiumPipe::Reply& reply) {
                    if (!reply.ok()) return;
                    const int windowId = reply.result.value(QStringLiteral("windowId")).toInt(-1);
                    for (const QString& state : states) {
                        m_pipe.send(QStringLiteral("Browser.setWindowBounds"),
                                    {{QStringLiteral("windowId"), windowId},
                                     {QStringLiteral("bounds"),
                                      QJsonObject{{QStringLiteral("windowState"), state}}}});
                    }
                });
}

void WhatsappWebPage::reload() { navigate(); }

void WhatsappWebPage::navigate() {
    if (m_sessionId.isEmpty()) return;
    m_pipe.send(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), m_settings.url}}, m_sessionId,
                [this](const ChromiumPipe::Reply& reply) {
                    const QString failure =
                        reply.ok() ? reply.result.value(QStringLiteral("errorText")).toString() : reply.error;
                    if (!failure.isEmpty())
                        qWarning("whatsapp: cannot open %s: %s", qPrintable(m_settings.url),
                                 qPrintable(failure));
                });
}

void WhatsappWebPage::close() {
    m_sessionId.clear();
    m_targetId.clear();
    m_pipe.closeAndWait(5000);
}

void WhatsappWebPage::kill(const QString& reason) {
    if (!m_pipe.isRunning()) return;
    qWarning("whatsapp: restarting the browser: %s", qPrintable(reason));
    m_pipe.kill();
}

void WhatsappWebPage::onBrowserStopped(const QString& reason) {
    m_sessionId.clear();
    m_targetId.clear();
    m_mainContexts.clear();
    m_attaching = false;
    Q_EMIT browserStopped(reason);
}

}  // namespace ovreta
