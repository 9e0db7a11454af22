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
            // An exit, not a quit: a quit asks the windows to close, and the main window turns
            // a close into a hide while a tray icon is up.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

} // namespace stelo
