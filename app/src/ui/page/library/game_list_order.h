#pragma once

// The orders of the game lists on the library pages: installed mods first (the state rank),
// then by addition time or by the first letter of the name.

#include "manager/mod/state/game_vo.h"

namespace stelo {

// appNotInstall -1, steloNotInstall 0, steloInstalling 1, a present mod 2.
int stateRank(const GameVO &game);
// Highest rank first; games of one rank keep their order.
void sortByStateRank(GameVOList &games);
// The games whose name matches the search text, in their order.
GameVOList matchingGames(const GameVOList &games, const QString &searchText);

} // namespace stelo
