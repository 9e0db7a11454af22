#pragma once

// The comparators of the library's two orders.

#include "manager/mod/state/game_vo.h"
#include "ui/page/full/game/game_page_tab.h"

#include <functional>

namespace stelo {

class GameVOSort {
public:
    using Comparator = std::function<bool(const GameVO &, const GameVO &)>;

    // date: the later addition first (not installed, -1, last); alphabetical: by the sort key of
    // the name's first character.
    static Comparator sorter(GameSort::Value sort);
    // The list in the order, sorted as a copy.
    static GameVOList sorted(GameVOList games, GameSort::Value sort);
};

} // namespace stelo
