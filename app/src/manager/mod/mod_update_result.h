#pragma once

// The outcome of updating one game's mod after a fresh load of the mod list. The game page only
// reads result.

#include "manager/mod/list/stelo_list.h"
#include "manager/mod/mod_result_enum.h"
#include "utils/struct/stelo_game_dao.h"

#include <QList>

namespace stelo {

struct ModUpdateResult {
    ModResultEnum result = ModResultEnum::success;
    // Entries whose installation did not succeed.
    QList<SteloGameBean> failedBeans;
    QList<SteloGameBean> otherBeans;
    QList<SteloGameDao> failedDaos;
};

} // namespace stelo
