#include "ui/page/library/game_list_order.h"

#include "utils/text/pinyin.h"

#include <algorithm>

namespace stelo {

int stateRank(const GameVO &game) {
    switch (game.modState) {
    case SteloState::appNotInstall:
        return -1;
    case SteloState::steloNotInstall:
        return 0;
    case SteloState::steloInstalling:
        return 1;
    default:
        return 2;
    }
}

void sortByStateRank(GameVOList &games) {
    std::stable_sort(games.begin(), games.end(),
                     [](const GameVO &a, const GameVO &b) { return stateRank(a) > stateRank(b); });
}

GameVOList matchingGames(const GameVOList &games, const QString &searchText) {
    const QString query = PinyinSearch::normalizeQuery(searchText);
    GameVOList result;
    for (const GameVO &game : games) {
        if (PinyinSearch::matches(PinyinSearch::keyOf(game.name), query)) {
            result.append(game);
        }
    }
    return result;
}

} // namespace stelo
