#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_api_log_tag.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>

namespace stelo {
namespace {

// Only the application's own windows are ever looked at, never another program's.
QWindow *ownWindowByTitle(const QString &title) {
    if (qGuiApp == nullptr) {
        return nullptr;
    }
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->title() == title) {
            return window;
        }
    }
    return nullptr;
}

} // namespace

qint64 WindowsAPI::getWndByTitle(const QString &title) {
    QWindow *window = ownWindowByTitle(title);
    return window != nullptr ? static_cast<qint64>(window->winId()) : 0;
}

bool WindowsAPI::hideWindowByTitle(const QString &title) {
    QWindow *window = ownWindowByTitle(title);
    if (window == nullptr) {
        return false;
    }
    window->showMinimized();
    const bool wasVisible = window->isVisible();
    window->hide();
    return wasVisible;
}

bool WindowsAPI::restoreWindowByTitle(const QString &title) {
    QWindow *window = ownWindowByTitle(title);
    if (window == nullptr) {
        return false;
    }
    if (!window->isVisible() || (window->windowStates() & Qt::WindowMinimized)) {
        window->showNormal();
    }
    window->show();
    window->raise();
    window->requestActivate();
    return false;
}

QCoro::Task<> WindowsAPI::exitApplication() {
    log.d(kWindowsApiTag, "enter exitApplication.");
    log.flush();
    if (QCoreApplication::instance() == nullptr) {
        std::exit(0);
    }
    QCoreApplication::exit(0);
    co_return;
}

} // namespace stelo
