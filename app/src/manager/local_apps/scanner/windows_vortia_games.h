#pragma once

// The scanner of games installed through the Vortia launcher, found two ways: the launcher's
// "Skiff" app registry (one sub-key per installed game) and the Vortia game list, which names
// for each known game its registry key and executable. Games of both ways are returned, Skiff
// games first; each gets its executable's icon in the own data folder "vortia" and the
// launcher's address that starts it.

#include "manager/local_apps/scanner/vortia_game_list.h"
#include "manager/local_apps/scanner/windows_apps_interface.h"

#include <QString>

namespace stelo {

class WindowsVortiaGames : public WindowsAppsInterface {
public:
    static WindowsVortiaGames &getInstance();

    QCoro::Task<QList<LocalApp>> scanLocalApps() override;

    // The game list in the roaming brand and product folder; nothing of this system writes it.
    static QString roamingGameListPath();
    // The built-in game list, used when the roaming one is missing, broken or empty.
    static QString defaultGameListAsset();

    static QList<LocalApp> _scanVortiaSkiffApps();
    static QList<LocalApp> _scanVortiaByConfig(const QString &roamingListPath);
    static QList<LocalApp> _scanVortiaConfigItems(const QList<VortiaGameListItem> &items);
    // The id in parentheses in the last part of a Windows folder path; "" when there is none.
    static QString _getSkiffGameId(const QString &folder);
    // The game's name from its uninstaller "<name>卸载.exe" in the folder (a host path).
    static QString _getSkiffAppName(const QString &folder);

private:
    WindowsVortiaGames() = default;
};

} // namespace stelo
