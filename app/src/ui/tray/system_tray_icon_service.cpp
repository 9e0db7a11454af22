#include "ui/tray/system_tray_icon_service.h"

#include "utils/log/fe_log.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace stelo {

SystemTrayIconService::SystemTrayIconService() = default;

SystemTrayIconService::~SystemTrayIconService() = default;

QSystemTrayIcon &SystemTrayIconService::icon() {
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        connect(m_icon.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger) {
                        notifyMouseDown();
                    } else if (reason == QSystemTrayIcon::Context) {
                        notifyRightMouseDown();
                    }
                });
    }
    return *m_icon;
}

void SystemTrayIconService::setIcon(const QString &assetPath) {
    // Without a tray the window works on; the icon is simply not shown.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        log.w(QStringLiteral("FullMainPage"), QStringLiteral("no system tray, no tray icon"));
        return;
    }
    icon().setIcon(QIcon(QStringLiteral(":/assets/") + assetPath));
    icon().show();
}

void SystemTrayIconService::setToolTip(const QString &text) {
    if (m_icon) {
        m_icon->setToolTip(text);
    }
}

void SystemTrayIconService::setContextMenu(const QList<TrayMenuItem> &items) {
    m_menu = std::make_unique<QMenu>();
    for (const TrayMenuItem &item : items) {
        QAction *action = m_menu->addAction(item.label);
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this, [this, item] { notifyMenuItemClick(item); });
    }
}

void SystemTrayIconService::popUpContextMenu() {
    if (m_menu) {
        m_menu->popup(QCursor::pos());
    }
}

void SystemTrayIconService::destroy() {
    m_icon.reset();
}

bool SystemTrayIconService::isShown() const {
    // The icon's own flag stays up when the tray goes away (a panel restarted or removed): only a
    // tray there now can bring a hidden window back.
    return m_icon && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace stelo
