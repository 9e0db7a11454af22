#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_api_log_tag.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QVariant>
#include <QWindow>

#include <cstdlib>

namespace stelo {
namespace {

const char *const kStatesBeforeHide = "steloStatesBeforeHide";

const char *const kKeepShownState = "steloKeepShownState";

const char *const kShownStates = "steloShownStates";

const char *const kShownStatesRecorder = "steloShownStatesRecorder";

// Records the states of the window each time they change while it is on the screen, so that a
// restore brings back what the user last saw. What Qt reads for a window off the screen follows
// the window manager's properties as they stand at that moment, and a restore built on a reading
// without the full-screen or maximised state would take that state off the window for good.
void recordShownStates(QWindow *window) {
    if (window->findChild<QObject *>(kShownStatesRecorder, Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    auto *recorder = new QObject(window);
    recorder->setObjectName(kShownStatesRecorder);
    const auto record = [window] {
        const Qt::WindowStates states = window->windowStates();
        if (window->isExposed() && !(states & Qt::WindowMinimized)) {
            window->setProperty(kShownStates, static_cast<int>(states));
        }
    };
    record();
    QObject::connect(window, &QWindow::windowStateChanged, recorder, record);
}

// The state a restore brings back and then keeps: full screen over maximised, none for a window
// of its own size.
Qt::WindowState keptState(Qt::WindowStates shown) {
    if (shown & Qt::WindowFullScreen) {
        return Qt::WindowFullScreen;
    }
    return shown & Qt::WindowMaximized ? Qt::WindowMaximized : Qt::WindowNoState;
}

// Qt takes a window off the taskbar by taking its maximised or full-screen state off and putting
// it on again, and a window manager may bring the window back without it, even after it first
// said it had it: when it does, the state is put on again, once. The watch ends there, with the
// next restore, or with a state the user or the application asks for.
void keepShownState(QWindow *window, Qt::WindowState kept) {
    WindowsAPI::stopKeepingShownState(window);
    auto *watch = new QObject(window);
    watch->setObjectName(kKeepShownState);
    QObject::connect(window, &QWindow::windowStateChanged, watch, [window, watch, kept] {
        const Qt::WindowStates states = window->windowStates();
        if (states & kept) {
            return;
        }
        QObject::disconnect(window, nullptr, watch, nullptr);
        // Minimised again: the desktop's own call.
        if (states & Qt::WindowMinimized) {
            watch->deleteLater();
            return;
        }
        // Once the showing in progress has ended, unless the user or the application asked for
        // a state meanwhile (which deletes the watch, and the call with it).
        QMetaObject::invokeMethod(
            watch,
            [window, watch, kept] {
                if (kept == Qt::WindowFullScreen) {
                    window->showFullScreen();
                } else {
                    window->showMaximized();
                }
                watch->deleteLater();
            },
            Qt::QueuedConnection);
    });
}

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
    return hideWindow(ownWindowByTitle(title));
}

bool WindowsAPI::restoreWindowByTitle(const QString &title) {
    restoreWindow(ownWindowByTitle(title));
    return false;
}

void WindowsAPI::stopKeepingShownState(QWindow *window) {
    if (window != nullptr) {
        delete window->findChild<QObject *>(kKeepShownState, Qt::FindDirectChildrenOnly);
        // Every state the application asks for passes here first.
        recordShownStates(window);
    }
}

void WindowsAPI::minimizeWindow(QWindow *window) {
    if (window != nullptr) {
        stopKeepingShownState(window);
        window->setWindowStates(window->windowStates() | Qt::WindowMinimized);
    }
}

bool WindowsAPI::hideWindow(QWindow *window) {
    if (window == nullptr) {
        return false;
    }
    stopKeepingShownState(window);
    const bool wasVisible = window->isVisible();
    if (wasVisible) {
        // Hidden as it is, not minimised first: a window minimised before it is hidden is shown
        // minimised again on X11. The window manager forgets a hidden window's state, and Qt
        // with it: the restore puts it back.
        window->setProperty(kStatesBeforeHide,
                            static_cast<int>(window->windowStates() & ~Qt::WindowMinimized));
    }
    window->hide();
    return wasVisible;
}

void WindowsAPI::restoreWindow(QWindow *window) {
    if (window == nullptr) {
        return;
    }
    Qt::WindowStates shown = window->windowStates() & ~Qt::WindowMinimized;
    const QVariant beforeHide = window->property(kStatesBeforeHide);
    const QVariant lastShown = window->property(kShownStates);
    if (!window->isVisible() && beforeHide.isValid()) {
        shown = Qt::WindowStates(beforeHide.toInt());
    } else if (!window->isExposed() && lastShown.isValid()) {
        shown = Qt::WindowStates(lastShown.toInt());
    }
    window->setProperty(kStatesBeforeHide, QVariant());
    recordShownStates(window);
    window->setProperty(kShownStates, static_cast<int>(shown));
    window->setWindowStates(shown);
    // Watched from here on: the window manager may answer while the window is being shown.
    const Qt::WindowState kept = keptState(shown);
    if (kept != Qt::WindowNoState) {
        keepShownState(window, kept);
    }
    window->show();
    window->raise();
    window->requestActivate();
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
