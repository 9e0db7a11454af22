#pragma once

// Which game a detail route shows. A supported game is matched by its id or by its launcher id
// and platform, whichever entry comes first; an installed game without a list entry carries the
// id "-1" and is matched by launcher id and platform only.

#include "manager/mod/state/game_vo.h"

#include <QString>

#include <optional>

namespace stelo {

struct GameDetailRoute {
    QString gameId;
    QString appId;
    GamePlatformType platform = GamePlatformType::unknown;

    // The platform named by the route, unknown for an absent or unknown name.
    static GamePlatformType platformFromName(const QString &name);
};

class GameDetailFinder {
public:
    // None for an empty gameId.
    static std::optional<GameVO> find(const GameDetailRoute &route, const GameVOList &supportGames,
                                      const GameVOList &notSupportGames);
};

} // namespace stelo
