#include "ui/bridge/window_actions.h"

#include "utils/async/run_detached.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_api_log_tag.h"

#include <QWindow>

namespace stelo {

WindowActions::WindowActions(QObject *parent)
    : QObject(parent) {}

bool WindowActions::hide(QWindow *window) {
    if (window == nullptr) {
        return false;
    }
    // A hidden window stays hidden: minimising would show it again.
    const bool wasVisible = window->isVisible();
    if (wasVisible) {
        window->showMinimized();
    }
    window->hide();
    return wasVisible;
}

void WindowActions::restore(QWindow *window) {
    if (window == nullptr) {
        return;
    }
    if (!window->isVisible() || (window->windowStates() & Qt::WindowMinimized)) {
        window->showNormal();
    }
    window->show();
    window->raise();
    window->requestActivate();
}

void WindowActions::exitApplication() {
    runDetached(WindowsAPI::exitApplication(), kWindowsApiTag);
}

} // namespace stelo
