#pragma once

// The scanner of games installed through the Epic Games launcher: the launcher's list of
// installations (LauncherInstalled.dat), each matched with the launcher's manifest of the same
// app name, kept when its folder and executable exist, with the executable's icon written into
// the own data folder "epic" and the launcher's address that starts the game.

#include "manager/local_apps/scanner/windows_apps_interface.h"

#include <QString>

namespace stelo {

class WindowsEpicGames : public WindowsAppsInterface {
public:
    static WindowsEpicGames &getInstance();

    QCoro::Task<QList<LocalApp>> scanLocalApps() override;

    // The launcher's two files under the common application-data folder (a host path).
    static QString manifestDir(const QString &programData);
    static QString installListPath(const QString &programData);

    // The records of the installations in the list, each with its own manifest. A bad
    // installation or manifest is logged and skipped; the others are still found.
    static QList<LocalApp> _parseLauncherInstalledDat(const QString &installList, const QString &manifests);

private:
    WindowsEpicGames() = default;
};

} // namespace stelo
