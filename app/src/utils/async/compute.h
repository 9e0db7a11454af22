#pragma once

// Heavy file work (unpacking, hashing, copies) runs on a new thread named after the worker
// ("otaChecker", "modCopy", ...), so the UI thread never blocks. The callback gets a plain value
// and returns one; it must not touch managers, the database or any object of the UI thread. Its
// log lines go to the worker's own file.

#include "utils/async/handover.h"
#include "utils/async/main_isolate.h"

#include <QCoroTask>
#include <QString>
#include <QThread>

#include <chrono>
#include <memory>
#include <type_traits>
#include <utility>

namespace stelo {

namespace detail {
// Names and starts the worker thread; the thread object deletes itself when the thread ends.
void startWorker(QThread *thread, const QString &workerName);
} // namespace detail

// At the application's end: waits at most bound for the worker threads still running, so that
// none of them meets the process's statics while they are destroyed. False when some still ran
// then. Call it from the UI thread, outside its event loop.
bool waitForWorkers(std::chrono::milliseconds bound);

// The worker name for work moved off the calling thread only so that it does not block it (the
// library's scans): its log lines go on into the caller's file, where they always were.
inline QString sameLogAsCaller() {
    return QThread::currentThread()->objectName();
}

// Runs callback(message) on a new worker thread and completes with its result; an exception of
// the callback is rethrown to the awaiter. Call it from the UI thread.
template <typename Callback, typename Message>
auto _compute(Callback callback, Message message, QString workerName)
    -> QCoro::Task<std::invoke_result_t<Callback, Message>> {
    using Result = std::invoke_result_t<Callback, Message>;
    auto handover = std::make_shared<Handover<Result>>();
    QThread *thread =
        QThread::create([handover, callback = std::move(callback), message = std::move(message)]() mutable {
            auto work = [&] {
                return callback(std::move(message));
            };
            handover->produce(work);
        });
    detail::startWorker(thread, workerName);
    co_return co_await handover->result();
}

} // namespace stelo
