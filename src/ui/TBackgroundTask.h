#pragma once
// The one way a window runs remote work: the window is disabled (and the "Aguarde..." overlay
// shown), the body runs on the thread pool, and the completion step runs on the UI thread.
//
//   struct Loaded { QString reply; TDataset products = Tables::mt_product(); };
//   task.run([db] { Loaded r; r.reply = db->InjectSQL(...); ...; return r; },
//            [this](Loaded r) { if (r.reply == kSqlErro) ...; else db.mt_product = r.products; });
//
// The body returns the reply (a QString, or a struct with a QString `reply` member) together
// with the tables it loaded into its own copies; the completion step swaps them into the shared
// tables, so nobody ever reads a table half loaded. Any exception in the body becomes the reply
// "sql_erro". The body must not touch widgets.
#include "data/SqlReply.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>
#include <utility>

namespace ovreta {

class TfrmLoading;

template <class R>
void MarkTaskFailed(R& result) {
    if constexpr (std::is_same_v<R, QString>)
        result = kSqlErro;
    else
        result.reply = kSqlErro;
}

class TBackgroundTask : public QObject {
    Q_OBJECT
  public:
    // window: disabled while a task runs, and the owner of this helper. overlay: shown centred
    // on the window while a task runs; null for tasks that must leave the screen quiet (a list
    // that refreshes itself), in which case the window also stays enabled.
    TBackgroundTask(QWidget* window, TfrmLoading* overlay);
    // A window freed in the middle of its task takes the overlay down with it.
    ~TBackgroundTask() override;

    // True while a task started from this helper's window (by any helper) has not completed.
    bool isRunning() const;

    // Starts body on the thread pool; done(result) runs on the UI thread afterwards, unless the
    // window is gone by then. Returns false, and starts nothing, while the window already has a
    // task running.
    template <class Body, class Done>
    bool run(Body body, Done done) {
        using R = std::decay_t<std::invoke_result_t<Body&>>;
        if (!begin()) return false;
        QFuture<R> future = QtConcurrent::run([body = std::move(body)]() mutable -> R {
            try {
                return body();
            } catch (...) {
                R failed{};
                MarkTaskFailed(failed);
                return failed;
            }
        });
        // A watcher owned by this helper: its finished signal always arrives through the UI
        // thread's queue (even for a body that is done before we get here), and never after the
        // helper, and so the window, is gone.
        auto* watcher = new QFutureWatcher<R>(this);
        connect(watcher, &QFutureWatcher<R>::finished, this,
                [this, watcher, done = std::move(done)]() mutable {
                    R result = watcher->result();
                    watcher->deleteLater();
                    QPointer<TBackgroundTask> self(this);
                    end();
                    done(std::move(result));
                    if (self) Q_EMIT finished();
                });
        watcher->setFuture(future);
        return true;
    }

  Q_SIGNALS:
    // When a task starts, and after its completion step has run.
    void started();
    void finished();

  private:
    bool begin();
    void end();

    QPointer<QWidget> m_window;
    QPointer<TfrmLoading> m_overlay;
    bool m_mine = false;  // a task of this helper is running
};

}  // namespace ovreta
