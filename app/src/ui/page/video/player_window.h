#pragma once

// The player's way out: leave the player route, leave full screen, and after 100 ms give the
// window its normal size again. The window is held weakly: the page that asked is gone by then.

#include "ui/router_config/stelo_router_config.h"

#include <QObject>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class PlayerWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int kRestoreDelayMs = 100;

    explicit PlayerWindow(QObject *parent = nullptr);

    // The window frame's full screen: true enters it, false leaves it.
    Q_INVOKABLE static void setFullScreen(QWindow *window, bool on);
    Q_INVOKABLE static void back(stelo::SteloRouter *router, QWindow *window);
};

} // namespace stelo
