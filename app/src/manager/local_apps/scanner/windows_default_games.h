#pragma once

// The built-in game list. It names no game; it keeps its place first in the scan order.

#include "manager/local_apps/scanner/windows_apps_interface.h"

namespace stelo {

class WindowsDefaultGames : public WindowsAppsInterface {
public:
    static WindowsDefaultGames &getInstance();

    QCoro::Task<QList<LocalApp>> scanLocalApps() override;

private:
    WindowsDefaultGames() = default;
};

} // namespace stelo
