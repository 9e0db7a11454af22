#include "utils/async/compute.h"

namespace stelo::detail {

void startWorker(QThread *thread, const QString &workerName) {
    // The name must be set before the start: it names the OS thread and the worker's log file.
    thread->setObjectName(workerName);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace stelo::detail
