// The WhatsApp Web gateway against a real headless Chromium showing a fake WhatsApp page (its
// WPP object is a double, everything between it and the desk is the real thing: the DevTools
// pipe, the injected adapter, the binding, the checks, the timers).
#include "FakeWhatsappServer.h"
#include "WaTestSupport.h"
#include "whatsapp/ChromiumPipe.h"
#include "whatsapp/TWhatsappWebGateway.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <memory>

using namespace ovreta;
using namespace watest;

namespace {

// Customer ids end in @c.us and the group id in @g.us; the group id starts with the customer's
// number.
const QString kCustomer = QStringLiteral("5511988887777@c.us");
const QString kOtherCustomer = QStringLiteral("5511955554444@c.us");
const QString kGroup = QStringLiteral("5511988887777-1600000000@g.us");

// Signal 0 only checks the target. EPERM still means the process exists, so only ESRCH counts as
// gone; pid 0 or less is rejected, because kill would then address process groups.
bool processExists(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH); }

class WaGatewayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The temporary profile, the listening fake server and an installed browser are all
        // required before any test runs.
        ASSERT_TRUE(m_profile.isValid());
        ASSERT_TRUE(m_server.listen());
        ASSERT_FALSE(FindWhatsappBrowser().isEmpty())
            << "no Chromium-based browser installed (scripts/setup)";
    }

    void TearDown() override {
        // The pid is read before reset because destroying the gateway must end its browser. With
        // no gateway the pid is 0 and the check passes.
        const qint64 pid = m_gateway ? m_gateway->BrowserProcessId() : 0;
        m_gateway.reset();
        EXPECT_FALSE(processExists(pid)) << "the browser outlived its gateway";
    }

    // The fake page brings its own WPP, so wa-js stays out of it.
    TWhatsappWebGateway& makeGateway() {
        TWhatsappWebSettings settings;
        // Short delays let ticks and restarts happen well inside the tests' waits.
        settings.Config.AutoDelay = 150;
        settings.url = m_server.url();
        settings.profileDir = m_profile.path();
        settings.headless = true;
        settings.injectWaJs = false;
        settings.restartDelayMs = 200;
        m_gateway = std::make_unique<TWhatsappWebGateway>(settings);
        // The spies attach right after construction, before Start or Connect, so no signal is
        // missed. Calling makeGateway again replaces both the gateway and its spies.
        m_connected = std::make_unique<QSignalSpy>(m_gateway.get(), &TWhatsappGateway::OnConnected);
        m_disconnected =
            std::make_unique<QSignalSpy>(m_gateway.get(), &TWhatsappGateway::OnDisconnectedBrute);
        m_isConnected = std::make_unique<QSignalSpy>(m_gateway.get(), &TWhatsappGateway::OnIsConnected);
        m_unread = std::make_unique<QSignalSpy>(m_gateway.get(), &TWhatsappGateway::OnGetUnReadMessages);
        return *m_gateway;
    }

    TWhatsappWebGateway& startConnected(const QJsonArray& chats = {}) {
        // Boots the page paired and on the main screen, then waits for exactly one OnConnected.
        m_server.setBoot(boot(true, QStringLiteral("MAIN"), chats));
        TWhatsappWebGateway& gateway = makeGateway();
        EXPECT_TRUE(gateway.Start());
        EXPECT_TRUE(waitUntil([&] { return m_connected->count() == 1; }));
        return gateway;
    }

    // The first argument of each OnGetUnReadMessages emission is the chat list; i counts emissions
    // in order.
    QVector<WaChat> unreadAt(qsizetype i) const { return m_unread->at(i).at(0).value<QVector<WaChat>>(); }

    QList<bool> isConnectedValues() const {
        QList<bool> values;
        // Collects the boolean of each OnIsConnected emission, so tests can check the exact
        // sequence of changes.
        for (const QList<QVariant>& call : *m_isConnected) values.append(call.at(0).toBool());
        return values;
    }

    QTemporaryDir m_profile;
    FakeWhatsappServer m_server{QStringLiteral(WA_TEST_DATA_DIR)};
    std::unique_ptr<TWhatsappWebGateway> m_gateway;
    std::unique_ptr<QSignalSpy> m_connected, m_disconnected, m_isConnected, m_unread;
};

}  // namespace

TEST(WaPipe, BrowserAnswersThroughThePipeAndItsDeathIsSeen) {
    QTemporaryDir profile;
    TWhatsappWebSettings settings;
    settings.headless = true;
    settings.profileDir = profile.path();
    ChromiumPipe pipe;
    QSignalSpy stopped(&pipe, &ChromiumPipe::stopped);
    // The second argument is true when the effective user is root.
    ASSERT_TRUE(pipe.start(FindWhatsappBrowser(), WhatsappBrowserArguments(settings, ::geteuid() == 0)))
        << pipe.errorString().toStdString();

    QString product;
    // Two commands are in flight at once: a valid one returns the product string, and an unknown
    // method returns an error.
    pipe.send(QStringLiteral("Browser.getVersion"), {}, {}, [&](const ChromiumPipe::Reply& reply) {
        product = reply.result.value(QStringLiteral("product")).toString();
    });
    QString unknownError;
    pipe.send(QStringLiteral("No.suchMethod"), {}, {},
              [&](const ChromiumPipe::Reply& reply) { unknownError = reply.error; });
    ASSERT_TRUE(waitUntil([&] { return !product.isEmpty() && !unknownError.isEmpty(); }));
    EXPECT_TRUE(product.startsWith(QStringLiteral("Chrome/"))) << product.toStdString();

    // A command still waiting when the browser dies gets its answer: an error.
    const qint64 pid = pipe.processId();
    ::kill(pid_t(pid), SIGKILL);
    // The stopped signal must arrive within 10 s of the kill.
    ASSERT_TRUE(stopped.wait(10000));
    QString late;
    pipe.send(QStringLiteral("Browser.getVersion"), {}, {},
              [&](const ChromiumPipe::Reply& reply) { late = reply.error; });
    // late is checked without waiting, so a send after the browser has died is answered with an
    // error before send returns.
    EXPECT_FALSE(late.isEmpty());
    EXPECT_FALSE(pipe.isRunning());
    EXPECT_EQ(stopped.count(), 1);
}

TEST(WaPipe, MissingBrowserIsAClearErrorNotACrash) {
    ChromiumPipe pipe;
    // Starting a missing binary fails, and the error string names the path that was tried.
    EXPECT_FALSE(pipe.start(QStringLiteral("/nonexistent/chromium"), {}));
    EXPECT_TRUE(pipe.errorString().contains(QStringLiteral("/nonexistent/chromium")));
    QString error;
    pipe.send(QStringLiteral("Browser.getVersion"), {}, {},
              [&](const ChromiumPipe::Reply& reply) { error = reply.error; });
    // A send on a pipe that never started is also answered at once with an error.
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(WaGatewayTest, ConnectionFollowsPairingAndStreamMode) {
    // Drives the page state step by step: QR, paired but SYNCING, MAIN, OFFLINE, MAIN again, then
    // logout. Connection is signalled only for paired plus MAIN.
    m_server.setBoot(boot(false, QStringLiteral("QR")));
    TWhatsappWebGateway& gateway = makeGateway();
    gateway.Connect();
    ASSERT_TRUE(waitUntil([&] { return !m_server.reportsOf(QStringLiteral("booted")).isEmpty(); }));
    // Not paired: the QR code is asked for, and WhatsApp's "main ready" on the QR screen
    // does not count as connected.
    ASSERT_TRUE(waitUntil([&] { return !m_server.reportsOf(QStringLiteral("refreshQR")).isEmpty(); }));
    EXPECT_TRUE(gateway.FormQrCodeShowing());
    EXPECT_FALSE(gateway.Auth(false));

    m_server.command({{"op", "setState"}, {"authenticated", true}, {"mode", "SYNCING"}});
    // Being paired is enough for Auth, even while still syncing.
    ASSERT_TRUE(waitUntil([&] { return gateway.Auth(false); }));
    EXPECT_FALSE(gateway.FormQrCodeShowing());
    EXPECT_EQ(m_connected->count(), 0) << "still syncing is not connected";

    m_server.command({{"op", "setState"}, {"mode", "MAIN"}});
    ASSERT_TRUE(waitUntil([&] { return m_connected->count() == 1; }));
    EXPECT_TRUE(gateway.IsConnected());

    m_server.command({{"op", "setState"}, {"mode", "OFFLINE"}});
    ASSERT_TRUE(waitUntil([&] { return m_disconnected->count() == 1; }));
    m_server.command({{"op", "setState"}, {"mode", "MAIN"}});
    ASSERT_TRUE(waitUntil([&] { return m_connected->count() == 2; }));

    m_server.command({{"op", "logout"}});
    ASSERT_TRUE(waitUntil([&] { return m_disconnected->count() == 2; }));
    EXPECT_FALSE(gateway.Auth(false));
    // Each connect and disconnect is also reported through OnIsConnected, in order.
    EXPECT_EQ(isConnectedValues(), (QList<bool>{true, false, true, false}));

    // The window keeps the desk's title whatever WhatsApp names its page.
    m_server.command({{"op", "setTitle"}, {"title", "(3) WhatsApp"}});
    ASSERT_TRUE(waitUntil([&] { return !m_server.reportsOf(QStringLiteral("title")).isEmpty(); }));
    // The first title the page reports after the change must already be the desk's title.
    EXPECT_EQ(m_server.reportsOf(QStringLiteral("title")).constFirst().value("title").toString(),
              "Whatsapp Web");
}

TEST_F(WaGatewayTest, UnreadChatsAreReportedInWhatsappOrderUntilRead) {
    const QJsonArray chats = {
        chat(kCustomer, false, 2,
             {message("já lida", 1699999000), message("Oi", 1700000000), message("Quero pedir", 1700000005)}),
        chat(kGroup, true, 2,
             {message("bom dia", 1700000001), QJsonObject{{"body", "/9j/4AAQSkZJRgABAQ"},
                                                          {"caption", "cardápio?"},
                                                          {"type", "image"},
                                                          {"t", 1700000002}}}),
    };
    TWhatsappWebGateway& gateway = startConnected(chats);
    // The same unread chats are reported again and again until they are read, so two reports must
    // both hold them.
    ASSERT_TRUE(waitUntil([&] { return m_unread->count() >= 2; })) << "unread chats keep being reported";

    for (qsizetype i = 0; i < 2; ++i) {
        const QVector<WaChat> got = unreadAt(i);
        ASSERT_EQ(got.size(), 2);
        EXPECT_EQ(got[0].id, kCustomer);
        EXPECT_FALSE(got[0].isGroup);
        ASSERT_EQ(got[0].messages.size(), 2) << "only the unread messages";
        EXPECT_EQ(got[0].messages[0].body, QStringLiteral("Oi"));
        EXPECT_EQ(got[0].messages[0].t, 1700000000);
        EXPECT_FALSE(got[0].messages[0].fromMe);
        EXPECT_EQ(got[0].messages[1].body, QStringLiteral("Quero pedir"));
        EXPECT_EQ(got[0].messages[1].t, 1700000005);
        EXPECT_EQ(got[1].id, kGroup);
        EXPECT_TRUE(got[1].isGroup);
        ASSERT_EQ(got[1].messages.size(), 2);
        // The image message's body is not text, so its caption takes its place.
        EXPECT_EQ(got[1].messages[1].body, QStringLiteral("cardápio?"))
            << "a picture reaches the bot as its caption";
    }

    const qsizetype beforeRead = m_unread->count();
    gateway.ReadMessages(kCustomer);
    // Waits for three more reports after the read, and the mark must reach the page exactly once.
    ASSERT_TRUE(waitUntil([&] { return m_unread->count() >= beforeRead + 3; }));
    ASSERT_EQ(m_server.reportsOf(QStringLiteral("markIsRead")).size(), 1);
    EXPECT_EQ(m_server.reportsOf(QStringLiteral("markIsRead")).constFirst().value("id").toString(),
              kCustomer);
    // Not even a report already on its way when the mark was asked for repeats the chat.
    for (qsizetype i = beforeRead; i < m_unread->count(); ++i) {
        const QVector<WaChat> got = unreadAt(i);
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].id, kGroup);
    }

    // After both chats are read, a new customer message must bring back only that chat, with only
    // the new message.
    gateway.ReadMessages(kGroup);
    m_server.command(
        {{"op", "addMessage"}, {"chatId", kCustomer}, {"body", "Mais uma coisa"}, {"t", 1700000100}});
    ASSERT_TRUE(waitUntil([&] {
        const QVector<WaChat> last = unreadAt(m_unread->count() - 1);
        return last.size() == 1 && last[0].id == kCustomer;
    }));
    const QVector<WaChat> last = unreadAt(m_unread->count() - 1);
    ASSERT_EQ(last[0].messages.size(), 1);
    EXPECT_EQ(last[0].messages[0].body, QStringLiteral("Mais uma coisa"));
}

TEST_F(WaGatewayTest, SendDeliversTextsInOrderWithRealLineBreaks) {
    const QString refused = QStringLiteral("5511900000000@c.us");
    QJsonObject start = boot(true, QStringLiteral("MAIN"));
    // The fake page refuses sends to ids listed under "refuse".
    start.insert("refuse", QJsonArray{refused});
    m_server.setBoot(start);
    TWhatsappWebGateway& gateway = makeGateway();
    // Queued before the browser even runs: they wait for the connection.
    gateway.Send(kCustomer, QStringLiteral("Olá!\\nEscolha:\\n1 - Pizza"));
    gateway.Send(refused, QStringLiteral("não chega"));
    gateway.Send(kOtherCustomer, QStringLiteral("Linha\nreal"));
    // This id fails the chat id check and is dropped at once, so four texts stay queued, not five.
    gateway.Send(QStringLiteral("not a chat"), QStringLiteral("descartada"));
    gateway.Send(kCustomer, QStringLiteral("*Pedido confirmado*"));
    EXPECT_EQ(gateway.PendingTexts(), 4);
    ASSERT_TRUE(gateway.Start());

    const auto sent = [&] { return m_server.reportsOf(QStringLiteral("sendTextMessage")); };
    // Only three sends are reported: the refused one is not among them. The others keep their
    // queue order, and the queue must drain to zero.
    ASSERT_TRUE(waitUntil([&] { return sent().size() == 3 && gateway.PendingTexts() == 0; }));
    const QList<QJsonObject> texts = sent();
    EXPECT_EQ(texts[0].value("id").toString(), kCustomer);
    // The two characters backslash and n in the queued text arrive as real line breaks.
    EXPECT_EQ(texts[0].value("text").toString(), QStringLiteral("Olá!\nEscolha:\n1 - Pizza"));
    EXPECT_EQ(texts[1].value("id").toString(), kOtherCustomer);
    EXPECT_EQ(texts[1].value("text").toString(), QStringLiteral("Linha\nreal"));
    EXPECT_EQ(texts[2].value("id").toString(), kCustomer);
    EXPECT_EQ(texts[2].value("text").toString(), QStringLiteral("*Pedido confirmado*"));
    for (const QJsonObject& text : texts) {
        const QJsonObject options = text.value("options").toObject();
        // Each send asks for no link preview and for the chat not to be marked read.
        EXPECT_EQ(options.value("linkPreview"), QJsonValue(false));
        EXPECT_EQ(options.value("markIsRead"), QJsonValue(false));
    }

    // The queue keeps going after a refused text.
    gateway.Send(kOtherCustomer, QStringLiteral("depois"));
    ASSERT_TRUE(waitUntil([&] { return sent().size() == 4; }));
    EXPECT_EQ(sent().constLast().value("text").toString(), QStringLiteral("depois"));
}

TEST_F(WaGatewayTest, LidChatsReachTheBotUnderTheirPhoneId) {
    const QString lid = QStringLiteral("98765432101234@lid");
    const QString unknownLid = QStringLiteral("11112222333344@lid");
    QJsonObject start = boot(true, QStringLiteral("MAIN"),
                             {chat(lid, false, 1, {message("Oi", 1700000000)}),
                              chat(unknownLid, false, 1, {message("Olá", 1700000003)})});
    // The boot maps the lid to the customer's phone id; the second lid has no mapping.
    start.insert("lids", QJsonObject{{lid, kCustomer}});
    m_server.setBoot(start);
    TWhatsappWebGateway& gateway = makeGateway();
    ASSERT_TRUE(gateway.Start());
    // Waits up to 20 s for the first unread report.
    ASSERT_TRUE(m_unread->wait(20000));
    const QVector<WaChat> got = unreadAt(0);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].id, kCustomer);
    EXPECT_EQ(got[1].id, unknownLid) << "without a known phone the chat keeps its own id";

    // The bot answers and marks read by phone; WhatsApp gets its own chat.
    gateway.ReadMessages(kCustomer);
    gateway.Send(kCustomer, QStringLiteral("Bem-vindo"));
    ASSERT_TRUE(waitUntil([&] {
        return !m_server.reportsOf(QStringLiteral("markIsRead")).isEmpty() &&
               !m_server.reportsOf(QStringLiteral("sendTextMessage")).isEmpty();
    }));
    // The phone id used by the bot is turned back into the lid for both calls to the page.
    EXPECT_EQ(m_server.reportsOf(QStringLiteral("markIsRead")).constFirst().value("id").toString(), lid);
    EXPECT_EQ(m_server.reportsOf(QStringLiteral("sendTextMessage")).constFirst().value("id").toString(), lid);
}

TEST_F(WaGatewayTest, KilledBrowserIsReportedAndRestarted) {
    TWhatsappWebGateway& gateway = startConnected();
    const qint64 firstPid = gateway.BrowserProcessId();
    ASSERT_GT(firstPid, 0);
    ::kill(pid_t(firstPid), SIGKILL);
    // The killed browser must first be reported as a disconnection.
    ASSERT_TRUE(waitUntil([&] { return m_disconnected->count() == 1; }));
    EXPECT_FALSE(gateway.IsConnected());
    ASSERT_TRUE(waitUntil([&] { return m_connected->count() == 2; }));
    // The gateway starts a new browser by itself: new pid, the page loaded a second time, and a
    // second connection.
    EXPECT_NE(gateway.BrowserProcessId(), firstPid);
    EXPECT_EQ(m_server.pageLoads(), 2);
    EXPECT_EQ(isConnectedValues(), (QList<bool>{true, false, true}));

    // And the restarted browser carries texts as before.
    gateway.Send(kCustomer, QStringLiteral("de volta"));
    ASSERT_TRUE(waitUntil([&] { return m_server.reportsOf(QStringLiteral("sendTextMessage")).size() == 1; }));
}

TEST_F(WaGatewayTest, PageReloadIsReportedAsADisconnection) {
    TWhatsappWebGateway& gateway = startConnected();
    const qint64 pid = gateway.BrowserProcessId();
    // The page reloads itself; the gateway sees a disconnection, then a reconnection on the same
    // browser process.
    m_server.command({{"op", "reload"}});
    ASSERT_TRUE(waitUntil([&] { return m_disconnected->count() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return m_connected->count() == 2; }));
    EXPECT_EQ(m_server.pageLoads(), 2);
    EXPECT_EQ(gateway.BrowserProcessId(), pid) << "a reload needs no new browser";
}

TEST_F(WaGatewayTest, ReadMarksAskedWhileDisconnectedAreAppliedOnReconnection) {
    TWhatsappWebGateway& gateway =
        startConnected({chat(kCustomer, false, 1, {message("Oi", 1700000000)}),
                        chat(kOtherCustomer, false, 1, {message("Olá", 1700000001)})});
    m_server.command({{"op", "setState"}, {"mode", "OFFLINE"}});
    ASSERT_TRUE(waitUntil([&] { return m_disconnected->count() == 1; }));
    // The read mark is asked for while disconnected, so it can only be applied after the
    // reconnection.
    gateway.ReadMessages(kCustomer);
    // Counted after the mark is asked for, so every later report must already leave out the read
    // chat.
    const qsizetype reportsBefore = m_unread->count();
    m_server.command({{"op", "setState"}, {"mode", "MAIN"}});
    ASSERT_TRUE(waitUntil([&] { return m_server.reportsOf(QStringLiteral("markIsRead")).size() == 1; }));
    EXPECT_EQ(m_server.reportsOf(QStringLiteral("markIsRead")).constFirst().value("id").toString(),
              kCustomer);
    // The other chat keeps being reported; the one read while away never is.
    ASSERT_TRUE(waitUntil([&] { return m_unread->count() >= reportsBefore + 3; }));
    for (qsizetype i = reportsBefore; i < m_unread->count(); ++i) {
        const QVector<WaChat> got = unreadAt(i);
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].id, kOtherCustomer);
    }
}

TEST_F(WaGatewayTest, PageCannotForgeTheConnectionOrBreakTheBridge) {
    // The page starts unpaired, so nothing it sends can yet make the gateway connected.
    m_server.setBoot(
        boot(false, QStringLiteral("QR"), {chat(kCustomer, false, 1, {message("Oi", 1700000000)})}));
    TWhatsappWebGateway& gateway = makeGateway();
    ASSERT_TRUE(gateway.Start());
    ASSERT_TRUE(waitUntil([&] { return !m_server.reportsOf(QStringLiteral("booted")).isEmpty(); }));

    // A frame inside the page calls the bridge claiming a connection.
    m_server.command({{"op", "addFrame"}});
    ASSERT_TRUE(waitUntil([&] { return !m_server.reportsOf(QStringLiteral("frameTried")).isEmpty(); }));
    // The check only means something if the frame really reached the bridge.
    EXPECT_TRUE(m_server.reportsOf(QStringLiteral("frameTried")).constFirst().value("hasBridge").toBool())
        << "the frame could not even reach the bridge, so this proves nothing";
    // Malformed messages from the page itself.
    m_server.command(
        {{"op", "forge"},
         {"payloads", QJsonArray{"not json", R"({"type":"state","authenticated":"yes","mode":"MAIN"})",
                                 "[1,2,3]", R"({"type":"state","authenticated":true,"mode":7})",
                                 QString(100000, QLatin1Char('x'))}}});
    ASSERT_TRUE(waitUntil([&] { return !m_server.reportsOf(QStringLiteral("forged")).isEmpty(); }));
    QTest::qWait(500);  // a few ticks for anything wrongly believed to show
    EXPECT_EQ(m_connected->count(), 0);
    EXPECT_FALSE(gateway.IsConnected());

    // The bridge still works, and a chat WhatsApp could not have produced is skipped alone.
    m_server.command({{"op", "badChat"}, {"chatId", kOtherCustomer}});
    m_server.command({{"op", "setState"}, {"authenticated", true}, {"mode", "MAIN"}});
    // Real pairing still connects after the forgeries, so the bridge survives them.
    ASSERT_TRUE(waitUntil([&] { return m_connected->count() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return m_unread->count() >= 2; }));
    for (qsizetype i = 0; i < m_unread->count(); ++i) {
        const QVector<WaChat> got = unreadAt(i);
        // The malformed chat is dropped from every report, while the good customer chat is still
        // reported.
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].id, kCustomer);
    }
}

TEST_F(WaGatewayTest, ClosingTheDeskClosesTheBrowser) {
    TWhatsappWebGateway& gateway = startConnected();
    const qint64 pid = gateway.BrowserProcessId();
    ASSERT_TRUE(processExists(pid));
    // The process must be gone as soon as the gateway is destroyed, with no wait. TearDown then
    // sees no gateway and pid 0.
    m_gateway.reset();
    EXPECT_FALSE(processExists(pid));
}

TEST_F(WaGatewayTest, RealWaJsAndTheAdapterAreInPlaceBeforeThePageRuns) {
    QFile packageFile(QStringLiteral(WA_PACKAGE_JSON));
    ASSERT_TRUE(packageFile.open(QIODevice::ReadOnly));
    // The pinned wa-js version is read from the dependencies in the package file.
    const QString pinned = QJsonDocument::fromJson(packageFile.readAll())
                               .object()
                               .value("dependencies")
                               .toObject()
                               .value("@wppconnect/wa-js")
                               .toString();
    ASSERT_FALSE(pinned.isEmpty());

    m_server.setBoot(boot(false, QStringLiteral("QR")));
    TWhatsappWebSettings settings;
    settings.url = m_server.url();
    settings.profileDir = m_profile.path();
    // injectWaJs is left at its default here, unlike makeGateway. The gateway is a local, so it is
    // destroyed at the end of this test, not in TearDown.
    settings.headless = true;  // wa-js injected as in production
    TWhatsappWebGateway gateway(settings);
    ASSERT_TRUE(gateway.Start());
    ASSERT_TRUE(waitUntil([&] { return !m_server.reportsOf(QStringLiteral("booted")).isEmpty(); }));
    const QJsonObject injected =
        m_server.reportsOf(QStringLiteral("booted")).constFirst().value("injected").toObject();
    // The booted report must show the pinned wa-js version, analytics disabled in its config, the
    // adapter present, and a user agent that contains " Chrome/" but not "Headless".
    EXPECT_EQ(injected.value("waJsVersion").toString(), pinned);
    EXPECT_EQ(injected.value("waJsConfig").toObject().value("disableGoogleAnalytics"), QJsonValue(true));
    EXPECT_TRUE(injected.value("adapter").toBool());
    const QString agent = injected.value("userAgent").toString();
    EXPECT_TRUE(agent.contains(QStringLiteral(" Chrome/"))) << agent.toStdString();
    EXPECT_FALSE(agent.contains(QStringLiteral("Headless"))) << agent.toStdString();
}
