#pragma once

// A game start asked for by a page: a failed monitor registration reaches the start as an
// exception, which must not cross into QML. It is logged under the page's tag and the start
// counts as not made. The pages hand QML the start's toast, so both tell the user alike that a
// game started without its mod.

#include "manager/gaming/game_start.h"
#include "manager/mod/state/game_vo.h"

#include <QString>

#include <qcorotask.h>

#include <functional>

namespace stelo {

QCoro::Task<GameStart> startGameGuarded(std::function<QCoro::Task<GameStart>(GameVO game)> start, GameVO game,
                                        QString tag);

// The catalogue key of the toast that the start's outcome shows, "" for none.
QCoro::Task<QString> startToastKey(QCoro::Task<GameStart> start);

} // namespace stelo
