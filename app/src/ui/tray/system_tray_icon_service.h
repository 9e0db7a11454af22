#pragma once

// The tray service over the desktop's system tray. A left click is the "mouse down" event and a
// context request the "right mouse down" one; the desktop reports no release of the right button.
// The icon is made when it is first set, on the UI thread, and only where a tray exists.

#include "ui/tray/tray_icon_service.h"

#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace stelo {

class SystemTrayIconService : public QObject, public TrayIconService {
    Q_OBJECT

public:
    SystemTrayIconService();
    ~SystemTrayIconService() override;

    void setIcon(const QString &assetPath) override;
    void setToolTip(const QString &text) override;
    void setContextMenu(const QList<TrayMenuItem> &items) override;
    void popUpContextMenu() override;
    void destroy() override;
    bool isShown() const override;

private:
    QSystemTrayIcon &icon();

    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace stelo
