#include "whatsapp/TWhatsappWebSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ovreta {

namespace {

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// A launcher script (Debian's chromium) replaced by the binary it starts.
QString realBinary(const QString& path) {
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath().isEmpty() ? path : info.canonicalFilePath();
    if (QFileInfo(resolved).fileName() == QLatin1String("chromium") &&
        isExecutableFile(QStringLiteral("/usr/lib/chromium/chromium")))
        return QStringLiteral("/usr/lib/chromium/chromium");
    return resolved;
}

}  // namespace

QString FindWhatsappBrowser(const QString& configured) {
    if (!configured.isEmpty()) {
        if (isExecutableFile(configured)) return realBinary(configured);
        const QString onPath = QStandardPaths::findExecutable(configured);
        return onPath.isEmpty() ? QString() : realBinary(onPath);
    }
    const QStringList fixed = {
        QStringLiteral("/usr/lib/chromium/chromium"),
        QStringLiteral("/usr/lib/chromium-browser/chromium-browser"),
        QStringLiteral("/opt/google/chrome/chrome"),
        QStringLiteral("/opt/microsoft/msedge/msedge"),
    };
    for (const QString& path : fixed) {
        if (isExecutableFile(path)) return path;
    }
    const QStringList names = {
        QStringLiteral("chromium"),       QStringLiteral("chromium-browser"),
        QStringLiteral("google-chrome"),  QStringLiteral("google-chrome-stable"),
        QStringLiteral("chrome"),         QStringLiteral("msedge"),
        QStringLiteral("microsoft-edge"),
    };
    for (const QString& name : names) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty()) return realBinary(path);
    }
    return {};
}

QString WhatsappProfileDir(const TWhatsappWebSettings& settings) {
    if (!settings.profileDir.isEmpty()) return settings.profileDir;
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.ovreta");
    return base + QStringLiteral("/whatsapp-browser");
}

QStringList WhatsappBrowserArguments(const TWhatsappWebSettings& settings, bool runningAsRoot) {
    QStringList args = {
        QStringLiteral("--remote-debugging-pipe"),
        QStringLiteral("--user-data-dir=") + WhatsappProfileDir(settings),
        QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--disable-default-apps"),
        QStringLiteral("--disable-background-timer-throttling"),
        QStringLiteral("--disable-renderer-backgrounding"),
        QStringLiteral("--disable-backgrounding-occluded-windows"),
        QStringLiteral("--password-store=basic"),
        QStringLiteral("--start-maximized"),
    };
    if (settings.headless) args << QStringLiteral("--headless=new");
    // Chromium refuses to start its sandbox as root; a desk run as root (containers, kiosks)
    // still needs its WhatsApp.
    if (runningAsRoot) args << QStringLiteral("--no-sandbox");
    // A blank first page, so nothing loads before our scripts are in place. Chromium opens an app
    // window (no tabs, no address bar) only for a page with content, not for about:blank; headless
    // mode has no app windows and would open the new-tab page (and its search site) instead.
    args << (settings.headless ? QStringLiteral("about:blank")
                               : QStringLiteral("--app=data:text/html,<title>Whatsapp Web</title>"));
    return args;
}

QString PlainChromeUserAgent(const QString& browserUserAgent) {
    QString agent = browserUserAgent;
    agent.replace(QLatin1String("HeadlessChrome/"), QLatin1String("Chrome/"));
    if (agent.isEmpty() || !agent.contains(QLatin1String("Chrome/")))
        agent = QStringLiteral(
            "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0.0.0 "
            "Safari/537.36");
    return agent;
}

}  // namespace ovreta
