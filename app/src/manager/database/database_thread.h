#pragma once

// The thread the local database lives on. SQLite work (opening, reading, writing) takes as long as
// the disk makes it take, so it never runs on the UI thread: the one connection is made, used and
// closed on this thread, and callers await their work as a task. Jobs run one after another in
// the order they were started, which keeps writes in order.

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace stelo {

class DatabaseThread {
public:
    DatabaseThread();
    DatabaseThread(const DatabaseThread &) = delete;
    DatabaseThread &operator=(const DatabaseThread &) = delete;
    // Runs the jobs already started, then ends the thread.
    ~DatabaseThread();

    // Runs work() on the database thread and completes with its result; an exception of work is
    // rethrown to the awaiter. work gets and gives plain values or objects of the database.
    template <typename Work> auto run(Work work) -> QCoro::Task<std::invoke_result_t<Work>> {
        using Result = std::invoke_result_t<Work>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        post([promise, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                } else {
                    promise->addResult(work());
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        co_return co_await future;
    }

    // Runs work on the database thread and waits for it. Only for closing the database, when
    // its owner goes: nothing may be awaited then.
    void runAndWait(const std::function<void()> &work);

private:
    void post(std::function<void()> job);

    QThread m_thread;
    QObject *m_context;
};

} // namespace stelo
