#include "ui/tray/main_page_tray.h"

#include "flavors/f.h"
#include "l10n/s.h"
#include "ui/bridge/window_actions.h"
#include "utils/log/fe_log.h"

#include <QEvent>

namespace stelo {

MainPageTray::MainPageTray(QObject *parent)
    : QObject(parent)
    , m_tray(TrayIconService::instance()) {}

MainPageTray::~MainPageTray() {
    m_tray.removeListener(this);
}

void MainPageTray::setWindow(QWindow *window) {
    if (window != m_window) {
        if (m_window != nullptr) {
            m_window->removeEventFilter(this);
        }
        m_window = window;
        if (m_window != nullptr) {
            m_window->installEventFilter(this);
        }
        emit windowChanged();
    }
}

bool MainPageTray::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_window || event->type() != QEvent::Close) {
        return false;
    }
    // The window stays; what happens to it is the close button's call.
    event->ignore();
    log.d(m_tag, "close request from the desktop");
    closeWindow();
    return true;
}

void MainPageTray::setTag(const QString &tag) {
    if (tag != m_tag) {
        m_tag = tag;
        emit tagChanged();
    }
}

void MainPageTray::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_tray.addListener(this);
    const S &s = S::current();
    m_tray.setIcon(F::trayIconPath());
    m_tray.setToolTip(F::productName());
    m_tray.setContextMenu({TrayMenuItem{QStringLiteral("open"), s.str_open()},
                           TrayMenuItem{QStringLiteral("exit"), s.str_exit()}});
}

void MainPageTray::closeWindow() {
    if (m_tray.isShown()) {
        WindowActions::hide(m_window);
        return;
    }
    log.d(m_tag, "no tray icon to come back through, closing ends the application");
    quit();
}

void MainPageTray::quit() {
    m_tray.destroy();
    WindowActions::exitApplication();
}

void MainPageTray::onTrayIconMouseDown() {
    log.d(m_tag, "onTrayIconMouseDown");
    WindowActions::restore(m_window);
}

void MainPageTray::onTrayIconRightMouseDown() {
    log.d(m_tag, "onTrayIconRightMouseDown");
    m_tray.popUpContextMenu();
}

void MainPageTray::onTrayIconRightMouseUp() {
    log.d(m_tag, "onTrayIconRightMouseUp");
}

void MainPageTray::onTrayMenuItemClick(const TrayMenuItem &item) {
    log.d(m_tag, QStringLiteral("onTrayMenuItemClick ") + item.key + QLatin1Char(' ') + item.label);
    if (item.key == QLatin1String("exit")) {
        quit();
    } else if (item.key == QLatin1String("open")) {
        WindowActions::restore(m_window);
    }
}

} // namespace stelo
