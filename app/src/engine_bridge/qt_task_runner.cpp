/*
 * Queues each task to run later, through the event loop, on the thread of the application object.
 */
#include "engine_bridge/qt_task_runner.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace stelo {

void QtTaskRunner::post(std::function<void()> task) {
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
    }
}

} // namespace stelo
