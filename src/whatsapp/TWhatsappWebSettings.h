#pragma once
// How the WhatsApp Web gateway runs its browser. The desk uses the defaults; tests and
// demonstrations point it at a local page and run the browser headless.
#include <QString>
#include <QStringList>

namespace ovreta {

struct TWhatsappWebSettings {
    struct {
        // The pace of everything: unread chats are read and one queued text is sent per tick.
        int AutoDelay = 1000;
    } Config;

    // A Chromium-based browser; empty finds one (Chromium, Google Chrome, Edge).
    QString browserPath;
    QString url = QStringLiteral("https://web.whatsapp.com/");
    // The browser profile; pairing lives in it, so it must survive restarts of the desk.
    // Empty means "whatsapp-browser" in the application's data folder.
    QString profileDir;
    bool headless = false;
    // wa-js is what gives the page its WPP object. A stand-in page that brings its own WPP
    // turns this off; the file defaults to the copy built into the program.
    bool injectWaJs = true;
    QString waJsFile = QStringLiteral(":/ovreta/whatsapp/wppconnect-wa.js");
    // First wait before a browser that went away is started again; it doubles up to the cap
    // while the browser keeps failing.
    int restartDelayMs = 2000;
    int restartDelayMaxMs = 60000;
};

// The browser the gateway would start with these settings, or empty when none is installed.
// Debian's /usr/bin/chromium is a shell launcher; the real binary is run instead, so that
// nothing between us and the browser can close the two pipe descriptors.
QString FindWhatsappBrowser(const QString& configured = {});

// The profile folder actually used (the setting, or the default one).
QString WhatsappProfileDir(const TWhatsappWebSettings& settings);

// The command line: pipe-only DevTools, one app window, no background throttling (the page
// must keep reacting while the window is hidden behind the desk), no needless network chatter.
// The window opens on a blank page; the gateway navigates once its scripts are in place.
QStringList WhatsappBrowserArguments(const TWhatsappWebSettings& settings, bool runningAsRoot);

// "Mozilla/5.0 (...) Chrome/156.0.0.0 Safari/537.36" from the browser's own agent, without
// the marks headless mode adds (WhatsApp Web refuses browsers it does not know).
QString PlainChromeUserAgent(const QString& browserUserAgent);

}  // namespace ovreta
