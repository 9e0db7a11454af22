#pragma once

// One supported game whose 3D mod is installed: what was installed for it and the user's 2D/3D
// preference. Stored in the SteloGameDao table of the local database, one row per gameId.

#include "utils/struct/record_id.h"

#include <QString>

#include <optional>
#include <utility>

namespace stelo {

struct SteloGameDao {
    SteloGameDao() = default;
    SteloGameDao(qint64 gameId, QString gameName, qint64 platformType, qint64 gameType, qint64 gameSource)
        : gameId(gameId)
        , gameName(std::move(gameName))
        , platformType(platformType)
        , gameType(gameType)
        , gameSource(gameSource) {}

    bool operator==(const SteloGameDao &) const = default;

    qint64 id = kAutoIncrementId;
    qint64 gameId = 0;
    QString gameName;
    // Ordinal of GamePlatformType (0 unknown, 1 steam, 2 vortia, 3 epic), not a LocalApp
    // launcher number.
    qint64 platformType = 0;
    qint64 gameType = 0;
    qint64 gameSource = 0;
    std::optional<QString> platformGameId;
    std::optional<QString> platformGameSubId;
    std::optional<QString> modRelativePath;
    std::optional<bool> useConfigFile;
    std::optional<qint64> configPathType;
    std::optional<QString> configUrl;
    std::optional<QString> configRelativePath;
    std::optional<qint64> configStateCode;
    std::optional<qint64> modVersion;
    std::optional<qint64> configVersion;
    std::optional<QString> tutorialUrl;
    std::optional<QString> backgroundImageUrl;
    std::optional<QString> coverImageUrl;
    // Absent and true both start the game in 3D; only false starts it in 2D.
    std::optional<bool> prefer3D;
    std::optional<qint64> showTag;
};

} // namespace stelo
