#pragma once

// Opens a game's page in its launcher's store: the launcher's own address when the launcher is
// installed, else the web store. Ids come from the downloaded mod list and end up inside an
// address another program opens, so each is checked against the form its store uses; an id
// that fails opens nothing and is logged.

#include "manager/mod/state/game_vo.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace stelo {

enum class GameStore { steam, epic, vortia };

class PlatformGameLauncher {
public:
    // The address for id, or none when id is not an id of that store.
    static std::optional<QString> shopAddress(GameStore store, const QString &id, bool launcherInstalled);

    // Each gives the opener's true/false; false without a call for an invalid id.
    static QCoro::Task<bool> launchSteamShop(QString appId);
    static QCoro::Task<bool> launchEpicShop(QString slug);
    static QCoro::Task<bool> launchVortiaShop(QString gameId);
    // The store link of the game's platform; false when the ids it needs are missing.
    static QCoro::Task<bool> launchStoreOf(GameVO game);

private:
    static QCoro::Task<bool> launchShop(GameStore store, QString id);
};

} // namespace stelo
