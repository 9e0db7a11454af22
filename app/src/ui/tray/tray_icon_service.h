#pragma once

// The system tray icon as the main page uses it: an icon with a tooltip and a context menu that
// the page pops up itself, and four events for its listeners. The process has one service,
// `instance()`; tests put a fake in its place (a virtual X server has no tray).

#include <QList>
#include <QString>

namespace stelo {

struct TrayMenuItem {
    QString key;
    QString label;
    QString kind = QStringLiteral("normal");
    bool enabled = true;
};

class TrayListener {
public:
    virtual ~TrayListener() = default;
    virtual void onTrayIconMouseDown() = 0;
    virtual void onTrayIconRightMouseDown() = 0;
    virtual void onTrayIconRightMouseUp() = 0;
    virtual void onTrayMenuItemClick(const TrayMenuItem &item) = 0;
};

class TrayIconService {
public:
    virtual ~TrayIconService() = default;

    // The process's service: the system tray unless a test set another.
    static TrayIconService &instance();
    // Null gives the system tray back.
    static void setInstance(TrayIconService *service);

    void addListener(TrayListener *listener);
    void removeListener(TrayListener *listener);

    // An asset path such as "images/stelo_icon.ico".
    virtual void setIcon(const QString &assetPath) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void setContextMenu(const QList<TrayMenuItem> &items) = 0;
    virtual void popUpContextMenu() = 0;
    virtual void destroy() = 0;
    // Whether the icon is up in a tray that is there now, so that the user can bring a hidden
    // window back through it.
    virtual bool isShown() const = 0;

protected:
    void notifyMouseDown();
    void notifyRightMouseDown();
    void notifyRightMouseUp();
    void notifyMenuItemClick(const TrayMenuItem &item);

private:
    QList<TrayListener *> m_listeners;
};

} // namespace stelo
