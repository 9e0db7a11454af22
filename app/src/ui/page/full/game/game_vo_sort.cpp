#include "ui/page/full/game/game_vo_sort.h"

#include "utils/struct/sort_info.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace stelo {

GameVOSort::Comparator GameVOSort::sorter(GameSort::Value sort) {
    if (sort == GameSort::date) {
        return [](const GameVO &a, const GameVO &b) {
            return a.addTimeMillis > b.addTimeMillis;
        };
    }
    return [](const GameVO &a, const GameVO &b) {
        return getSortInfo(a.name) < getSortInfo(b.name);
    };
}

GameVOList GameVOSort::sorted(GameVOList games, GameSort::Value sort) {
    if (sort == GameSort::date) {
        std::stable_sort(games.begin(), games.end(), sorter(sort));
        return games;
    }
    // The sort key needs a pinyin look-up: made once per game, not once per comparison.
    std::vector<std::pair<SortInfo, qsizetype>> keys;
    keys.reserve(static_cast<std::size_t>(games.size()));
    for (qsizetype index = 0; index < games.size(); ++index) {
        keys.emplace_back(getSortInfo(games.at(index).name), index);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    GameVOList result;
    result.reserve(games.size());
    for (const auto &key : keys) {
        result.append(games.at(key.second));
    }
    return result;
}

} // namespace stelo
