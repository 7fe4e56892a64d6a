// The bot as the desk runs it: gateway events on this (UI) thread, answers from the worker.
#include "BotFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include "bot/TBotService.h"

namespace ovreta::test {
namespace {

// Fixture that loads the merchant context once, builds a TBotService over the simulated gateway
// with no greeting pause, and counts MessageHandled signals in `handled`.
class Service : public BotFixture {
  protected:
    void SetUp() override {
        BotFixture::SetUp();
        gateway.setReportIntervalMs(0);
        auto ctx = std::make_shared<TContexto>();
        ASSERT_EQ(S(LoadMerchantContext(TTabelas(QString::fromStdString(server().url())), m_merchant, *ctx)),
                  "");
        service = std::make_unique<TBotService>(QString::fromStdString(server().url()), &gateway, ctx);
        service->setGreetingDelayMs(0);
        // The gateway is the context object, so a signal emitted on the worker thread is queued to
        // this thread. As a result, `handled` only changes while waitHandled runs the event loop.
        QObject::connect(service.get(), &TBotService::MessageHandled, &gateway,
                         [this](const QString&, const QString&, bool) { ++handled; });
    }
    void TearDown() override {
        // Ends the service, and with it its worker, before the base fixture's teardown runs.
        service.reset();
        BotFixture::TearDown();
    }

    // Runs the event loop until `count` messages were dealt with (or a generous deadline).
    bool waitHandled(int count) {
        // Polls in 20 ms slices for up to 20 s. Callers assert on the result, so a hang becomes a
        // failure instead of a stuck test.
        QDeadlineTimer deadline(20000);
        while (handled < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return handled >= count;
    }

    // Writes bot_power and loads a new snapshot; the test hands it to the running service through
    // setContext.
    ContextSnapshot contextWith(const std::string& botPower) {
        setSetting("bot_power", botPower);
        auto ctx = std::make_shared<TContexto>();
        EXPECT_EQ(S(LoadMerchantContext(TTabelas(QString::fromStdString(server().url())), m_merchant, *ctx)),
                  "");
        return ctx;
    }

    TSimulatedGateway gateway;
    std::unique_ptr<TBotService> service;
    int handled = 0;
};

TEST_F(Service, AnswersOnTheWorkerAndMarksRead) {
    gateway.InjectMessage(QString::fromStdString(kChat), "oi", 100);
    // The read mark is given at once on injection, before the worker has answered.
    EXPECT_EQ(gateway.readCount(QString::fromStdString(kChat)), 1);
    EXPECT_FALSE(gateway.hasUnread(QString::fromStdString(kChat)));
    ASSERT_TRUE(waitHandled(1));
    const QStringList sent = gateway.sent(QString::fromStdString(kChat));
    // One "oi" gives two sends: the greeting with the shop name, then the menu.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(S(sent[0]), "Oi, tudo bem? @Cantina Teste");
    EXPECT_EQ(S(sent[1]), "MENU");
    EXPECT_EQ(stage(), "menu_inicial");
}

TEST_F(Service, GroupAndOwnMessagesAreNeitherReadNorAnswered) {
    gateway.InjectMessage("120363000000000000@g.us", "oi", 100, /*isGroup*/ true);
    gateway.InjectMessage(QString::fromStdString(kChat), "sent from the shop's phone", 101, false,
                          /*fromMe*/ true);
    gateway.InjectMessage("5511900000001@c.us", "oi", 102);  // a real one, to know the worker got that far
    // Skipped messages do not add to the count. The single interaction row checked below shows
    // that only the real chat was stored.
    ASSERT_TRUE(waitHandled(1));
    EXPECT_EQ(gateway.readCount("120363000000000000@g.us"), 0);
    EXPECT_TRUE(gateway.sent("120363000000000000@g.us").isEmpty());
    EXPECT_EQ(gateway.readCount(QString::fromStdString(kChat)), 0);
    EXPECT_TRUE(gateway.sent(QString::fromStdString(kChat)).isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM mt_bot_interaction WHERE merchant_id = {m}"), "1");
}

TEST_F(Service, BotPowerOffMarksReadAndStoresNothing) {
    // With bot_power "n", the message is still marked read and counted as handled, but nothing is
    // sent or stored.
    service->setContext(contextWith("n"));
    gateway.InjectMessage(QString::fromStdString(kChat), "oi", 100);
    ASSERT_TRUE(waitHandled(1));
    EXPECT_EQ(gateway.readCount(QString::fromStdString(kChat)), 1);
    EXPECT_TRUE(gateway.sent(QString::fromStdString(kChat)).isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM mt_bot_interaction WHERE merchant_id = {m}"), "0");

    // A new snapshot counts from the next message on.
    service->setContext(contextWith("s"));
    gateway.InjectMessage(QString::fromStdString(kChat), "oi", 101);
    // The count is two, because the message handled while the bot was off counts as well.
    ASSERT_TRUE(waitHandled(2));
    EXPECT_EQ(gateway.sent(QString::fromStdString(kChat)).size(), 2);
}

// A gateway whose read marks land late keeps reporting the same message.
class LateReadGateway : public TSimulatedGateway {
  public:
    // Records the read request but leaves the message unread, so the next ReportUnread reports it
    // again.
    void ReadMessages(const QString& vID) override { ++lateReads[vID]; }
    void land(const QString& vID) { TSimulatedGateway::ReadMessages(vID); }
    QHash<QString, int> lateReads;
};

// A message that is still being answered and is reported twice more stays one pending entry, gets
// one reply and gets one read request.
TEST_F(Service, RepeatedReportsOfAWaitingMessageAreQueuedOnce) {
    LateReadGateway late;
    late.setReportIntervalMs(0);
    auto ctx = std::make_shared<TContexto>();
    ASSERT_EQ(S(LoadMerchantContext(TTabelas(QString::fromStdString(server().url())), m_merchant, *ctx)), "");
    int done = 0;
    {
        TBotService slow(QString::fromStdString(server().url()), &late, ctx);
        slow.setGreetingDelayMs(300);  // keeps the first message in flight while it is reported again
        QObject::connect(&slow, &TBotService::MessageHandled, &late,
                         [&](const QString&, const QString&, bool) { ++done; });
        late.InjectMessage(QString::fromStdString(kChat), "oi", 100);
        // The desk is not held by the greeting pause: the greeting is already delivered while
        // the worker still waits.
        QElapsedTimer waited;
        waited.start();
        // The loop ends once the greeting is sent, while the 300 ms pause still holds the worker.
        while (late.sent(QString::fromStdString(kChat)).isEmpty() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(slow.pendingCount(), 1);
        // Two more reports of the same unread, pending message; neither may queue it again.
        late.ReportUnread();
        late.ReportUnread();
        QDeadlineTimer deadline(20000);
        while (done < 1 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(done, 1);
        // Only the greeting and the menu were sent, so the repeated reports were not answered.
        EXPECT_EQ(late.sent(QString::fromStdString(kChat)).size(), 2);
        EXPECT_EQ(slow.pendingCount(), 0);
        // The read lands while `slow` still exists; leaving the block then ends that service.
        late.land(QString::fromStdString(kChat));
    }
    // One read request for the chat, even though it was reported three times.
    EXPECT_EQ(late.lateReads.value(QString::fromStdString(kChat)), 1);
    EXPECT_EQ(done, 1);
}

TEST_F(Service, MessagesOfOneChatAreHandledInArrivalOrder) {
    // Each "1" only makes sense after the answer to the message before it, so out-of-order
    // handling would not end on the product menu.
    catalogue();
    const QString chat = QString::fromStdString(kChat);
    gateway.InjectMessage(chat, "oi", 100);
    gateway.InjectMessage(chat, "1", 101);  // reported together with the first, still unread
    gateway.InjectMessage(chat, "1", 102);
    ASSERT_TRUE(waitHandled(3));
    EXPECT_EQ(stage(), "menu_produto");
    EXPECT_EQ(S(gateway.sent(chat).last()),
              "PRODS Lanches:*[1]* X-Burger (R$20,00)\n*[2]* X-Salada (R$1.234,50)");
}

TEST_F(Service, ShutdownDuringTheGreetingPauseIsQuick) {
    // A 60 s greeting pause. The greeting itself goes out before the pause, which is what the loop
    // below waits for.
    service->setGreetingDelayMs(60000);
    gateway.InjectMessage(QString::fromStdString(kChat), "oi", 100);
    QElapsedTimer waited;
    waited.start();
    while (gateway.sent(QString::fromStdString(kChat)).isEmpty() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Exactly one send means the worker is inside the pause, not past it.
    ASSERT_EQ(gateway.sent(QString::fromStdString(kChat)).size(), 1);
    QElapsedTimer stopping;
    stopping.start();
    service.reset();
    EXPECT_LT(stopping.elapsed(), 30000);  // far below the pause: the wait was interrupted
}

}  // namespace
}  // namespace ovreta::test
