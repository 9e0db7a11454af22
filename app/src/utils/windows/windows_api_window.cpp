#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_api_log_tag.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QVariant>
#include <QWindow>

#include <cstdlib>
#include <optional>

namespace stelo {
namespace {

const char *const kStatesBeforeHide = "steloStatesBeforeHide";

const char *const kKeepShownState = "steloKeepShownState";

const char *const kShownStatesRecorder = "steloShownStatesRecorder";

// Records the states of the window each time they change while it is on the screen, so that a
// restore brings back what the user last saw. What Qt reads for a window off the screen follows
// the window manager's properties as they stand at that moment, and a restore built on a reading
// without the full-screen or maximised state would take that state off the window for good.
class ShownStatesRecorder : public QObject {
public:
    // The window's recorder, made on first use.
    static ShownStatesRecorder *of(QWindow *window) {
        QObject *found = window->findChild<QObject *>(kShownStatesRecorder, Qt::FindDirectChildrenOnly);
        return found != nullptr ? static_cast<ShownStatesRecorder *>(found) : new ShownStatesRecorder(window);
    }

    // None until the window has been seen on the screen.
    std::optional<Qt::WindowStates> shown() const { return m_shown; }

    void setShown(Qt::WindowStates states) {
        m_shown = states;
        m_holding = false;
    }

    // To minimise a window Qt may take its maximised or full-screen state off and put it on again
    // after the minimised one, and the window manager then reports the window on the screen with
    // neither until it has handled the minimise. What the window showed when the minimise was
    // asked for stands until it has left the screen or the application asks for a state.
    void holdAcrossMinimise() { m_holding = m_window->isExposed(); }
    void release() { m_holding = false; }
    bool holding() const { return m_holding; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Expose && !m_window->isExposed()) {
            m_holding = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit ShownStatesRecorder(QWindow *window)
        : QObject(window)
        , m_window(window) {
        setObjectName(kShownStatesRecorder);
        record();
        connect(window, &QWindow::windowStateChanged, this, &ShownStatesRecorder::record);
        window->installEventFilter(this);
    }

    void record() {
        const Qt::WindowStates states = m_window->windowStates();
        if (!m_holding && m_window->isExposed() && !(states & Qt::WindowMinimized)) {
            m_shown = states;
        }
    }

    QWindow *m_window;
    std::optional<Qt::WindowStates> m_shown;
    bool m_holding = false;
};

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
        ShownStatesRecorder::of(window)->release();
    }
}

void WindowsAPI::minimizeWindow(QWindow *window) {
    if (window != nullptr) {
        stopKeepingShownState(window);
        ShownStatesRecorder::of(window)->holdAcrossMinimise();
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
    ShownStatesRecorder *recorder = ShownStatesRecorder::of(window);
    Qt::WindowStates shown = window->windowStates() & ~Qt::WindowMinimized;
    const QVariant beforeHide = window->property(kStatesBeforeHide);
    const std::optional<Qt::WindowStates> lastShown = recorder->shown();
    if (!window->isVisible() && beforeHide.isValid()) {
        shown = Qt::WindowStates(beforeHide.toInt());
    } else if ((!window->isExposed() || recorder->holding()) && lastShown) {
        shown = *lastShown;
    }
    window->setProperty(kStatesBeforeHide, QVariant());
    recorder->setShown(shown);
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
