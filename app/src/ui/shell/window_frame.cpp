#include "ui/shell/window_frame.h"

#include "utils/windows/windows_api.h"

#include <QScreen>
#include <QWindow>

namespace stelo {
namespace {

// The frame, not only the client area, is centred and touches the top of the screen.
void alignFrameTopCentre(QWindow *window) {
    const QScreen *screen = window->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QMargins frame = window->frameMargins();
    const int frameWidth = window->width() + frame.left() + frame.right();
    window->setFramePosition(QPoint(area.x() + (area.width() - frameWidth) / 2, area.y()));
}

} // namespace

void WindowFrame::applyFullEditionGeometry(QWindow *window) {
    window->setMinimumSize(fullMinimumSize);
    window->resize(fullSize);
    alignFrameTopCentre(window);
    window->show();
    // The frame's margins are only known once the window is shown.
    alignFrameTopCentre(window);
}

void WindowFrame::setFullScreen(QWindow *window, bool on) {
    WindowsAPI::stopKeepingShownState(window);
    if (on) {
        window->showFullScreen();
    } else {
        window->showNormal();
    }
}

void WindowFrame::maximize(QWindow *window) {
    WindowsAPI::stopKeepingShownState(window);
    window->showMaximized();
}

void WindowFrame::restore(QWindow *window) {
    WindowsAPI::stopKeepingShownState(window);
    window->showNormal();
}

} // namespace stelo
