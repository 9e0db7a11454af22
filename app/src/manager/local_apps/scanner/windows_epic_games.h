#pragma once

// The scanner of games installed through the Epic Games launcher. It does not read the launcher's
// data yet and finds no game; it holds its place in the scan order.

#include "manager/local_apps/scanner/windows_apps_interface.h"

namespace stelo {

class WindowsEpicGames : public WindowsAppsInterface {
public:
    static WindowsEpicGames &getInstance();

    QCoro::Task<QList<LocalApp>> scanLocalApps() override;

private:
    WindowsEpicGames() = default;
};

} // namespace stelo
