#pragma once

// The scanner of games installed through the Vortia launcher. It does not read the launcher's
// data yet and finds no game; it holds its place in the scan order.

#include "manager/local_apps/scanner/windows_apps_interface.h"

namespace stelo {

class WindowsVortiaGames : public WindowsAppsInterface {
public:
    static WindowsVortiaGames &getInstance();

    QCoro::Task<QList<LocalApp>> scanLocalApps() override;

private:
    WindowsVortiaGames() = default;
};

} // namespace stelo
