#include "utils/async/compute.h"

#include <QDeadlineTimer>
#include <QSet>

#include <mutex>

namespace stelo {
namespace {

// The worker threads not deleted yet. Never destroyed: a worker may end while the process ends.
struct Workers {
    std::mutex mutex;
    QSet<QThread *> threads;
};

Workers &workers() {
    static auto *all = new Workers();
    return *all;
}

} // namespace

namespace detail {

void startWorker(QThread *thread, const QString &workerName) {
    // The name must be set before the start: it names the OS thread and the worker's log file.
    thread->setObjectName(workerName);
    // Called on the ending thread: deleteLater itself queues the delete to the thread object's
    // owner, so no call of ours crosses threads inside a queued signal.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater, Qt::DirectConnection);
    {
        const std::lock_guard lock(workers().mutex);
        workers().threads.insert(thread);
    }
    QObject::connect(thread, &QObject::destroyed, [thread] {
        const std::lock_guard lock(workers().mutex);
        workers().threads.remove(thread);
    });
    thread->start();
}

} // namespace detail

bool waitForWorkers(std::chrono::milliseconds bound) {
    QSet<QThread *> running;
    {
        const std::lock_guard lock(workers().mutex);
        running = workers().threads;
    }
    // Outside the event loop no worker is deleted, so each of them stands while it is waited for.
    const QDeadlineTimer deadline(bound);
    bool ended = true;
    for (QThread *thread : std::as_const(running)) {
        ended = thread->wait(deadline) && ended;
    }
    return ended;
}

} // namespace stelo
