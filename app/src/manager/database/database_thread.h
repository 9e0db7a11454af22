#pragma once

// The thread the local database lives on. SQLite work (opening, reading, writing) takes as long as
// the disk makes it take, so it never runs on the UI thread: the one connection is made, used and
// closed on this thread, and callers await their work as a task. Jobs run one after another in
// the order they were started, which keeps writes in order. Jobs and results pass through locks
// of ours rather than through Qt's event queue, so ThreadSanitizer sees them handed over.

#include "utils/async/handover.h"

#include <QCoroTask>
#include <QObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
        auto handover = std::make_shared<Handover<Result>>();
        post([handover, work = std::move(work)]() mutable { handover->produce(work); });
        co_return co_await handover->result();
    }

    // Runs work on the database thread and waits for it. Only for closing the database, when
    // its owner goes: nothing may be awaited then. work must not throw.
    void runAndWait(const std::function<void()> &work);
    // The same, waiting at most bound: false when work had not run by then (it still runs in its
    // turn). For the application's end, whose wait must end even when the disk does not answer.
    bool runAndWait(const std::function<void()> &work, std::chrono::milliseconds bound);

private:
    class Runner;

    void post(std::function<void()> job);
    // Waits for ever without a bound.
    bool runAndWaitAtMost(const std::function<void()> &work, std::optional<std::chrono::milliseconds> bound);
    // On the database thread: runs the oldest job.
    void runNext();

    std::mutex m_mutex;
    std::condition_variable m_ran;
    std::deque<std::function<void()>> m_jobs;
    QThread m_thread;
    QObject *m_runner;
};

} // namespace stelo
