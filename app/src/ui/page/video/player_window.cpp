#include "ui/page/video/player_window.h"

#include "ui/page/video/video_page_log_tag.h"
#include "ui/shell/window_frame.h"
#include "utils/log/fe_log.h"

#include <QPointer>
#include <QTimer>

namespace stelo {

PlayerWindow::PlayerWindow(QObject *parent)
    : QObject(parent) {}

void PlayerWindow::setFullScreen(QWindow *window, bool on) {
    if (window != nullptr) {
        WindowFrame::setFullScreen(window, on);
    }
}

void PlayerWindow::back(SteloRouter *router, QWindow *window) {
    log.d(kVideoPageTag, QStringLiteral("back"));
    if (router != nullptr) {
        router->pop();
    }
    setFullScreen(window, false);
    QTimer::singleShot(kRestoreDelayMs, [target = QPointer<QWindow>(window)] {
        if (target != nullptr) {
            WindowFrame::restore(target);
        }
    });
}

} // namespace stelo
