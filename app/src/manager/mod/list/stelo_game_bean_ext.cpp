#include "manager/mod/list/stelo_game_bean_ext.h"

namespace stelo {
namespace {

GamePlatformInfo infoOf(const PlatformPaths &paths, const QString &id, std::optional<QString> subId) {
    return {
        id,           std::move(subId), paths.modRelativePath, paths.configRelativePath, paths.configPathType,
        paths.showTag};
}

} // namespace

GamePlatformType SteloGameBeanExt::gamePlatform(const SteloGameBean &entry) {
    return entry.platforms.isEmpty() ? GamePlatformType::unknown
                                     : enumFromIndex<GamePlatformType>(entry.platforms.first());
}

GameType SteloGameBeanExt::gameType(const SteloGameBean &entry) {
    return enumFromIndex<GameType>(entry.gameType);
}

GameSource SteloGameBeanExt::gameSource(const SteloGameBean &entry) {
    return enumFromIndex<GameSource>(entry.gameSource);
}

std::optional<GamePlatformInfo> SteloGameBeanExt::gamePlatformInfo(const SteloGameBean &entry) {
    switch (gamePlatform(entry)) {
    case GamePlatformType::steam:
        if (entry.steamConfig) {
            return infoOf(*entry.steamConfig, entry.steamConfig->steamId, std::nullopt);
        }
        break;
    case GamePlatformType::vortia:
        if (entry.vortiaConfig) {
            return infoOf(*entry.vortiaConfig, entry.vortiaConfig->vortiaId, std::nullopt);
        }
        break;
    case GamePlatformType::epic:
        if (entry.epicConfig) {
            return infoOf(*entry.epicConfig, entry.epicConfig->epicId, entry.epicConfig->epicSlugId);
        }
        break;
    case GamePlatformType::unknown:
        break;
    }
    return std::nullopt;
}

SteloGameDao SteloGameBeanExt::toDao(const SteloGameBean &entry) {
    SteloGameDao row(entry.id, entry.name, static_cast<qint64>(gamePlatform(entry)),
                     static_cast<qint64>(gameType(entry)), static_cast<qint64>(gameSource(entry)));
    if (const auto info = gamePlatformInfo(entry)) {
        row.platformGameId = info->platformGameId;
        row.platformGameSubId = info->platformGameSubId;
        row.modRelativePath = info->modRelativePath;
        row.configRelativePath = info->configRelativePath;
        row.configPathType = info->configPathType;
        row.showTag = info->showTag;
    }
    if (entry.modFile) {
        row.modVersion = entry.modFile->version;
    }
    row.useConfigFile = entry.useConfigFile;
    if (entry.configFile) {
        row.configUrl = entry.configFile->url;
        row.configVersion = entry.configFile->version;
    }
    row.tutorialUrl = entry.tutorialUrl;
    row.backgroundImageUrl = entry.backgroundImageUrl;
    row.coverImageUrl = entry.coverImageUrl;
    return row;
}

} // namespace stelo
