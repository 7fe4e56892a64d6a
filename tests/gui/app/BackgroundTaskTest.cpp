// The background task: the window is locked behind the overlay until the completion step has run,
// the overlay cannot be dismissed meanwhile, and failures in the body become "sql_erro".
#include "data/SqlReply.h"
#include "ui/TBackgroundTask.h"
#include "ui/TfrmLoading.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <stdexcept>

using namespace ovreta;

namespace {

// Carries the body's result to the completion. `thread` records the id of the thread the body ran
// on, so the test can compare it with the UI thread. In the error test the completion is expected
// to get a `Loaded` whose `reply` holds kSqlErro, even though the body never returned one.
struct Loaded {
    QString reply;
    int rows = 0;
    Qt::HANDLE thread = nullptr;
};

// The window is shown before each test, so its enabled state, the overlay's visibility and the
// centring check all work on a real on-screen window.
class BackgroundTaskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window.resize(600, 400);
        window.show();
    }
    QWidget window;
    // The overlay is declared after the window, so it is destroyed first and never outlives the
    // window it covers.
    TfrmLoading overlay;
};

TEST_F(BackgroundTaskTest, OverlayRefusesToCloseWhileTheTaskRuns) {
    TBackgroundTask task(&window, &overlay);
    // The body blocks on this semaphore on its worker thread, which holds the task in its running
    // state while the test checks the locked window.
    QSemaphore release;
    std::optional<Loaded> got;
    ASSERT_TRUE(task.run(
        [&release] {
            release.acquire();
            return Loaded{QStringLiteral("[{\"id\":\"1\"}]"), 1, QThread::currentThreadId()};
        },
        [&got](Loaded r) { got = r; }));

    // These checks run right after run() returns while the body is still blocked: the window is
    // disabled and the overlay is up.
    EXPECT_FALSE(window.isEnabled());
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_FALSE(overlay.FClose);
    EXPECT_EQ(overlay.findChild<QLabel*>(QStringLiteral("lbAguarde"))->text(), QStringLiteral("Aguarde..."));
    EXPECT_TRUE(overlay.windowFlags() & Qt::FramelessWindowHint) << "no title-bar buttons to press";
    // Centred on the window.
    EXPECT_EQ(overlay.frameGeometry().center().x() / 4, window.frameGeometry().center().x() / 4);

    // Both ways of dismissing the overlay are tried, by a direct close() and by Escape; neither
    // takes it down.
    EXPECT_FALSE(overlay.close());
    QTest::keyClick(&overlay, Qt::Key_Escape);
    EXPECT_TRUE(overlay.isVisible());
    // One task per window: a second one is refused while the first runs.
    EXPECT_FALSE(task.run([] { return QString(); }, [](QString) {}));
    // A second helper on the same window is refused too, so the one-at-a-time rule belongs to the
    // window and not to one TBackgroundTask object.
    TBackgroundTask other(&window, &overlay);
    EXPECT_FALSE(other.run([] { return QString(); }, [](QString) {}));
    EXPECT_TRUE(task.isRunning());

    // The spy is made before the release, so the finished signal cannot fire before anyone
    // listens.
    QSignalSpy finished(&task, &TBackgroundTask::finished);
    release.release();
    // The completion has run once finished arrives: `got` is filled and the window is unlocked.
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->rows, 1);
    EXPECT_NE(got->thread, QThread::currentThreadId()) << "the body runs off the UI thread";
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(task.isRunning());
    // Free again for the next task.
    EXPECT_TRUE(task.run([] { return QString(); }, [](QString) {}));
    // The second task is waited for, so it does not run past the test into a destroyed window and
    // overlay.
    ASSERT_TRUE(finished.wait(10000));
}

// Three bodies fail in different ways: an SqlError, a standard exception and a thrown int that is
// no exception class at all. Each completion still receives kSqlErro, and the window is unlocked
// afterwards.
TEST_F(BackgroundTaskTest, AnyErrorInTheBodyBecomesSqlErro) {
    TBackgroundTask task(&window, &overlay);
    QSignalSpy finished(&task, &TBackgroundTask::finished);
    QStringList replies;
    ASSERT_TRUE(task.run([]() -> Loaded { throw SqlError("connection refused"); },
                         [&replies](Loaded r) { replies << r.reply; }));
    // Each run waits for finished before the next one starts, because a run started while another
    // is running is refused.
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_TRUE(task.run([]() -> QString { throw std::logic_error("bug"); },
                         [&replies](QString r) { replies << r; }));
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_TRUE(task.run([]() -> QString { throw 42; }, [&replies](QString r) { replies << r; }));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(replies, QStringList(3, kSqlErro));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(BackgroundTaskTest, QuietVariantLeavesTheWindowEnabledButStillRunsOneAtATime) {
    // With a null overlay the window stays usable during the task, yet a second run is still
    // refused.
    TBackgroundTask quiet(&window, nullptr);
    QSemaphore release;
    QSignalSpy finished(&quiet, &TBackgroundTask::finished);
    bool done = false;
    ASSERT_TRUE(quiet.run(
        [&release] {
            release.acquire();
            return QString();
        },
        [&done](QString) { done = true; }));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(quiet.run([] { return QString(); }, [](QString) {}));
    release.release();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(done);
}

TEST_F(BackgroundTaskTest, CompletionIsDroppedWhenTheWindowIsGone) {
    // The window is allocated on the heap so it can be deleted while the body is still blocked.
    auto* screen = new QWidget;
    screen->show();
    auto* task = new TBackgroundTask(screen, &overlay);
    QSemaphore release;
    bool completed = false;
    ASSERT_TRUE(task->run(
        [&release] {
            release.acquire();
            return QString();
        },
        [&completed](QString) { completed = true; }));
    // The task is not deleted separately, because deleting the window takes it along.
    delete screen;  // takes the helper with it
    EXPECT_FALSE(overlay.isVisible()) << "no overlay left locked over nothing";
    release.release();
    // First the worker is waited for, then events are processed twice, so any queued completion
    // gets its chance to be delivered. `completed` staying false then shows the completion was
    // dropped, not merely late.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(completed);
}

}  // namespace
