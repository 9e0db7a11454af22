#include "ui/bridge/window_actions.h"

#include "utils/async/run_detached.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_api_log_tag.h"

#include <QWindow>

namespace stelo {

WindowActions::WindowActions(QObject *parent)
    : QObject(parent) {}

void WindowActions::minimize(QWindow *window) {
    WindowsAPI::minimizeWindow(window);
}

void WindowActions::toggleMaximized(QWindow *window) {
    if (window == nullptr) {
        return;
    }
    WindowsAPI::stopKeepingShownState(window);
    if (window->visibility() == QWindow::Maximized) {
        window->showNormal();
    } else {
        window->showMaximized();
    }
}

bool WindowActions::hide(QWindow *window) {
    return WindowsAPI::hideWindow(window);
}

void WindowActions::restore(QWindow *window) {
    WindowsAPI::restoreWindow(window);
}

void WindowActions::exitApplication() {
    runDetached(WindowsAPI::exitApplication(), kWindowsApiTag);
}

} // namespace stelo
