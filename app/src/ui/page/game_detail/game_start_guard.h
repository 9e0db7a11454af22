#pragma once

// A game start asked for by a page: a failed monitor registration reaches the start as an
// exception, which must not cross into QML. It is logged under the page's tag and the start
// counts as not made.

#include "manager/mod/state/game_vo.h"

#include <QString>

#include <qcorotask.h>

#include <functional>

namespace stelo {

QCoro::Task<bool> startGameGuarded(std::function<QCoro::Task<bool>(GameVO game)> start, GameVO game,
                                   QString tag);

} // namespace stelo
