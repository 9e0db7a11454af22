#pragma once

// What a list entry means for this PC: its launcher, the launcher part that applies, and the
// database row an installation stores for it.

#include "manager/mod/list/stelo_list.h"
#include "manager/mod/state/mod_enums.h"
#include "utils/struct/stelo_game_dao.h"

#include <QString>

#include <optional>

namespace stelo {

// The launcher part of an entry, chosen by its first platform number.
struct GamePlatformInfo {
    QString platformGameId;
    std::optional<QString> platformGameSubId;
    std::optional<QString> modRelativePath;
    std::optional<QString> configRelativePath;
    std::optional<qint64> configPathType;
    std::optional<qint64> showTag;
};

class SteloGameBeanExt {
public:
    // The first platform number as a launcher; unknown without one or for a number outside the
    // enum.
    static GamePlatformType gamePlatform(const SteloGameBean &entry);
    static GameType gameType(const SteloGameBean &entry);
    static GameSource gameSource(const SteloGameBean &entry);
    // The part of gamePlatform; none for unknown or when the entry lacks that part (a part of
    // another launcher is never consulted).
    static std::optional<GamePlatformInfo> gamePlatformInfo(const SteloGameBean &entry);
    // A new, unsaved row. configStateCode and prefer3D stay unset: the writer copies them from
    // the stored row.
    static SteloGameDao toDao(const SteloGameBean &entry);
};

} // namespace stelo
