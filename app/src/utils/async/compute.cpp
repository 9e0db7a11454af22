#include "utils/async/compute.h"

namespace stelo::detail {

void startWorker(QThread *thread, const QString &workerName) {
    // The name must be set before the start: it names the OS thread and the worker's log file.
    thread->setObjectName(workerName);
    // Called on the ending thread: deleteLater itself queues the delete to the thread object's
    // owner, so no call of ours crosses threads inside a queued signal.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater, Qt::DirectConnection);
    thread->start();
}

} // namespace stelo::detail
