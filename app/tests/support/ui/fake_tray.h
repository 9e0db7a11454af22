#pragma once

// A tray icon service that records what the page asks of it and lets a test play the user's
// clicks (a virtual X server has no system tray).

#include "ui/tray/tray_icon_service.h"

#include <QStringList>

namespace stelo::test {

class FakeTray : public TrayIconService {
public:
    void setIcon(const QString &assetPath) override { calls << "setIcon " + assetPath; }
    void setToolTip(const QString &text) override { calls << "setToolTip " + text; }
    void setContextMenu(const QList<TrayMenuItem> &items) override;
    void popUpContextMenu() override { calls << QStringLiteral("popUpContextMenu"); }
    void destroy() override { calls << QStringLiteral("destroy"); }
    bool isShown() const override { return shown; }

    void leftDown() { notifyMouseDown(); }
    void rightDown() { notifyRightMouseDown(); }
    void rightUp() { notifyRightMouseUp(); }
    // Chooses the menu item with the key, or an item the menu does not have.
    void choose(const QString &key);

    QStringList calls;
    QList<TrayMenuItem> menu;
    bool shown = true;
};

} // namespace stelo::test
