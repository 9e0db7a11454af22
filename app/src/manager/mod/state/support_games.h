#pragma once

// The library's view of the mod list: which installed game each list entry and each stored row
// belongs to, the mod and configuration state of every entry, and the installed games no entry
// covers. Pure computations over the repository's values, so the pages get a rebuilt list on
// every change without the work growing with list size times library size.
//
// A list entry or a stored row pairs with an installed game only when the ids are equal and the
// launchers agree (Steam with launcher number 3, Epic Games with 4, Vortia with 5): ids of
// different launchers may collide.

#include "manager/mod/list/stelo_list.h"
#include "manager/mod/state/game_vo.h"
#include "manager/mod/state/mod_progress_lists.h"
#include "manager/mod/state/mod_records.h"

#include <optional>

namespace stelo {

class SupportGames {
public:
    // The entry is for this installed game.
    static bool matchGameBean(const LocalApp &app, const SteloGameBean &entry);

    // For each app in order, the first row of the same game; at most one pair per app.
    static InstalledGameList installed3DGamesInfo(const SteloGameDaoList &rows, const LocalAppList &apps);

    // One view record per list entry, in list order; none without a list.
    static GameVOList allSupportGames(const std::optional<SteloList> &list, const LocalAppList &apps,
                                      const InstalledGameList &installed, const ModProgressLists &progress);

    // The view record of one entry, given its installed game and stored row (either may be null).
    static GameVO supportGameVO(const SteloGameBean &entry, const LocalApp *app, const SteloGameDao *row,
                                const ModProgressLists &progress);

    // The apps, in order, that no list entry covers; every app without a list.
    static GameVOList notSupportGames(const std::optional<SteloList> &list, const LocalAppList &apps);

    // The stored rows whose game left the list.
    static SteloGameDaoList offlineRows(const SteloList &list, const SteloGameDaoList &rows);
};

} // namespace stelo
