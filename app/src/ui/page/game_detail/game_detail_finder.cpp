#include "ui/page/game_detail/game_detail_finder.h"

namespace stelo {
namespace {

bool matchesApp(const GameVO &game, const GameDetailRoute &route) {
    return game.appId.has_value() && *game.appId == route.appId && game.platform == route.platform;
}

} // namespace

GamePlatformType GameDetailRoute::platformFromName(const QString &name) {
    return enumFromName<GamePlatformType>(name).value_or(GamePlatformType::unknown);
}

std::optional<GameVO> GameDetailFinder::find(const GameDetailRoute &route, const GameVOList &supportGames,
                                             const GameVOList &notSupportGames) {
    if (route.gameId.isEmpty()) {
        return std::nullopt;
    }
    for (const GameVO &game : supportGames) {
        if (QString::number(game.gameId) == route.gameId || matchesApp(game, route)) {
            return game;
        }
    }
    for (const GameVO &game : notSupportGames) {
        if (matchesApp(game, route)) {
            return game;
        }
    }
    return std::nullopt;
}

} // namespace stelo
