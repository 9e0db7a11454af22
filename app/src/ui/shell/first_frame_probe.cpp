#include "ui/shell/first_frame_probe.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <memory>

namespace stelo {

void exitOnFirstFrame(QQuickWindow *window) {
    auto seen = std::make_shared<std::atomic_bool>(false);
    // frameSwapped comes from the render thread; the line is printed there, the quit is queued.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [seen] {
            if (seen->exchange(true)) {
                return;
            }
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

} // namespace stelo
