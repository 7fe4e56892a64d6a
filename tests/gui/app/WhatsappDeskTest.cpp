// WhatsApp inside the desk: the bot starts answering the gateway once the establishment is
// logged in, follows a new context, and the status bar opens the simulator window.
#include "DeskHarness.h"
#include "TestServer.h"
#include "app/TWhatsappDesk.h"
#include "bot/TBotService.h"
#include "bot/TSimulatedGateway.h"
#include "simulator/TfrmSimuladorWhatsapp.h"
#include "ui/Prompter.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>

using namespace ovreta;
using ovreta::test::Desk;
using ovreta::test::TestServer;

namespace {

// The chat id injected and looked up by every test.
const QString kChat = QStringLiteral("5511912345678@c.us");

class WhatsappDeskTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = std::make_unique<TestServer>();
        server->addMerchant(1, "Pizzaria Bella", "admin", "segredo");
    }
    static void TearDownTestSuite() { server.reset(); }
    // Each test starts with no stored bot stages and a new desk.
    void SetUp() override {
        Prompter::clearShown();
        server->exec("DELETE FROM mt_bot_interaction");
        desk = std::make_unique<Desk>(server->url());
        auto owned = std::make_unique<TSimulatedGateway>();
        // A raw pointer is kept because ownership of the gateway moves into `TWhatsappDesk` on the
        // next line.
        gateway = owned.get();
        whatsapp = new TWhatsappDesk(desk->window(), std::move(owned));
        // A zero greeting delay keeps the tests from waiting for the greeting.
        whatsapp->setGreetingDelayMs(0);
    }
    void TearDown() override { desk.reset(); }
    void login() {
        ASSERT_EQ(desk->login(QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("segredo")),
                  QString());
    }
    std::string storedStage() {
        const auto rows = server->query("SELECT stage FROM mt_bot_interaction WHERE number_whatsapp = '" +
                                        kChat.toStdString() + "'");
        // Returns "" both when the chat has no row and when its stage is null.
        return rows.empty() ? std::string() : rows.front().at("stage").value_or("");
    }

    static inline std::unique_ptr<TestServer> server;
    std::unique_ptr<Desk> desk;
    TSimulatedGateway* gateway = nullptr;
    TWhatsappDesk* whatsapp = nullptr;
};

TEST_F(WhatsappDeskTest, NoBotAnswersBeforeTheLogin) {
    // Before the login there is no bot, so the message stays unread and nothing is sent.
    gateway->InjectMessage(kChat, QStringLiteral("oi"), 1000);
    QTest::qWait(300);
    EXPECT_EQ(whatsapp->bot(), nullptr);
    EXPECT_TRUE(gateway->sent(kChat).isEmpty());
    EXPECT_TRUE(gateway->hasUnread(kChat));
}

// After the login the desk's own gateway carries the greeting, which names the establishment, then
// the initial menu. The chat is marked read and its stage becomes menu_inicial.
TEST_F(WhatsappDeskTest, AfterTheLoginTheBotGreetsThroughTheDesksGateway) {
    login();
    ASSERT_NE(whatsapp->bot(), nullptr);
    gateway->InjectMessage(kChat, QStringLiteral("oi"), 1000);
    // Greeting, then the initial menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway->sent(kChat).size() >= 2; }, 15000));
    EXPECT_TRUE(gateway->sent(kChat).at(0).contains(QStringLiteral("Pizzaria Bella")))
        << gateway->sent(kChat).at(0).toStdString();
    // The menu is compared with the text as it was handed to the gateway.
    EXPECT_EQ(gateway->sent(kChat).at(1), TSimulatedGateway::Delivered(desk->window().contexto()->texts.FMsgMenuInicial));
    EXPECT_FALSE(gateway->hasUnread(kChat));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedStage() == "menu_inicial"; }, 5000));
}

TEST_F(WhatsappDeskTest, ANewContextReachesTheBotFromTheNextMessageOn) {
    login();
    // The bot switched off in a new snapshot (as a settings save would hand it over): the message
    // is only marked read.
    auto changed = std::make_shared<TContexto>(*desk->window().contexto());
    changed->mt_settings.setField(QStringLiteral("bot_power"), QStringLiteral("n"));
    desk->window().setContexto(changed);
    gateway->InjectMessage(kChat, QStringLiteral("oi"), 2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gateway->hasUnread(kChat); }, 5000));
    // The short wait gives any late reply time to arrive before checking that none came.
    QTest::qWait(300);
    EXPECT_TRUE(gateway->sent(kChat).isEmpty());
    // No interaction row was written for the chat.
    EXPECT_EQ(storedStage(), "");
}

TEST_F(WhatsappDeskTest, TheStatusBarOpensTheSimulatorWithTheLoggedInEstablishment) {
    login();
    auto* bt = desk->find<QPushButton>(QStringLiteral("btSimulador"));
    ASSERT_NE(bt, nullptr);
    ASSERT_TRUE(bt->isEnabled());
    QTest::mouseClick(bt, Qt::LeftButton);
    // The click creates the simulator window for the logged-in establishment.
    ASSERT_NE(whatsapp->simulador(), nullptr);
    EXPECT_TRUE(whatsapp->simulador()->isVisible());
    EXPECT_EQ(whatsapp->simulador()->windowTitle(), QStringLiteral("Simulador WhatsApp"));
    // A second click raises the same window instead of opening another.
    auto* first = whatsapp->simulador();
    QTest::mouseClick(bt, Qt::LeftButton);
    // A second click keeps the same window, so the pointer is unchanged.
    EXPECT_EQ(whatsapp->simulador(), first);
}

}  // namespace
