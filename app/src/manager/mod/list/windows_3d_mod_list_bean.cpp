/*
 * Decodes the older mod-list format strictly and turns it into the current one. Each supported
 * game of each mod becomes one SteloGameBean. Its id comes from a name map that lives as long as
 * the process. Its launcher and paths come from the platform rule, and its mod file from the mod
 * that names it. The decoders only fill the beans; toSteloList is the single place where the two
 * formats meet, and it must run after fromJson has accepted the whole document.
 */
#include "manager/mod/list/windows_3d_mod_list_bean.h"

#include "manager/business/beans/bean_json.h"
#include "manager/mod/state/mod_enums.h"
#include "utils/json/json_read.h"

#include <QHash>

namespace stelo {
namespace {

// Reads the key only to check its type; the older format carries it but nothing uses it.
void checkText(const QJsonObject &json, const char *key) {
    json::optionalText(json, QLatin1String(key));
}

// Takes the config by value and returns it with the game's three path fields set, so each launcher
// kind gets the same paths. relativePath is required and always set; configPathType and configPath
// stay empty when the game left them out.
template <typename Config> Config withPaths(Config config, const Windows3DGameBean &game) {
    config.modRelativePath = game.relativePath;
    config.configPathType = game.configPathType;
    config.configRelativePath = game.configPath;
    return config;
}

// The platform rule: Steam first, then Epic Games (id and slug both needed), then Vortia.
void setPlatform(SteloGameBean &entry, const Windows3DGameBean &game) {
    // Only one launcher is kept. A game with both steam_id and epic_id gets a Steam entry only. A
    // game with epic_id but no epic_slug falls through to Vortia or to unknown.
    if (game.steamId) {
        SteamConfig config;
        config.steamId = *game.steamId;
        entry.platforms = {static_cast<qint64>(GamePlatformType::steam)};
        entry.steamConfig = withPaths(config, game);
    } else if (game.epicId && game.epicSlug) {
        EpicConfig config;
        config.epicId = *game.epicId;
        config.epicSlugId = *game.epicSlug;
        entry.platforms = {static_cast<qint64>(GamePlatformType::epic)};
        entry.epicConfig = withPaths(config, game);
    } else if (game.vortiaId) {
        VortiaConfig config;
        config.vortiaId = *game.vortiaId;
        entry.platforms = {static_cast<qint64>(GamePlatformType::vortia)};
        entry.vortiaConfig = withPaths(config, game);
    } else {
        // No launcher id at all: the entry gets the unknown launcher and no config, so it carries
        // no mod or configuration path.
        entry.platforms = {static_cast<qint64>(GamePlatformType::unknown)};
    }
}

// A version that is not a whole number counts as 0. For example, "7" gives 7, while "1.2", "abc"
// or no version give 0, because ok stays false.
qint64 versionNumber(const std::optional<QString> &version) {
    bool ok = false;
    const qint64 number = version ? version->toLongLong(&ok) : 0;
    return ok ? number : 0;
}

} // namespace

Windows3DGameBean Windows3DGameBean::fromJson(const QJsonObject &json) {
    Windows3DGameBean game;
    game.gameName = json::requiredText(json, QStringLiteral("game_name"));
    game.relativePath = json::requiredText(json, QStringLiteral("relative_path"));
    game.steamId = json::optionalText(json, QStringLiteral("steam_id"));
    game.epicId = json::optionalText(json, QStringLiteral("epic_id"));
    game.epicSlug = json::optionalText(json, QStringLiteral("epic_slug"));
    game.vortiaId = json::optionalText(json, QStringLiteral("vortia_id"));
    // These keys are decoded for their type only and then dropped.
    for (const char *key : {"exe_desc", "exe_product_name", "exe_copy_right", "exe_origin_name"}) {
        checkText(json, key);
    }
    game.useConfigFile = json::optionalBool(json, QStringLiteral("use_config_file"));
    game.configPathType = json::optionalInteger(json, QStringLiteral("config_path_type"));
    game.configPath = json::optionalText(json, QStringLiteral("config_path"));
    game.configUrl = json::optionalText(json, QStringLiteral("config_url"));
    return game;
}

Windows3DModBean Windows3DModBean::fromJson(const QJsonObject &json) {
    Windows3DModBean mod;
    mod.modId = json::requiredText(json, QStringLiteral("mod_id"));
    for (const char *key : {"mod_name", "author", "source"}) {
        checkText(json, key);
    }
    mod.version = json::optionalText(json, QStringLiteral("version"));
    mod.sourcePage = json::optionalText(json, QStringLiteral("source_page"));
    mod.modUrl = json::requiredText(json, QStringLiteral("mod_url"));
    mod.modMd5 = json::requiredText(json, QStringLiteral("mod_md5"));
    // Each element is decoded as a Windows3DGameBean, so one bad game rejects the mod and with it
    // the whole list.
    mod.supportList = beanjson::readObjects<Windows3DGameBean>(
        json::requiredArray(json, QStringLiteral("support_list")), QStringLiteral("support_list"));
    return mod;
}

Windows3dModListBean Windows3dModListBean::fromJson(const QJsonObject &json) {
    checkText(json, "update_time");
    return {beanjson::readObjects<Windows3DModBean>(json::requiredArray(json, QStringLiteral("list")),
                                                    QStringLiteral("list"))};
}

// The map and counter are function statics without a lock, shared by every call in the process.
// For example, "A" gets 1000, "B" gets 1001, and "A" again gets 1000.
qint64 Windows3dModListBeanExt::mockGameId(const QString &gameName) {
    static QHash<QString, qint64> mockGameIds;
    static qint64 nextId = 1000;
    const auto known = mockGameIds.constFind(gameName);
    if (known != mockGameIds.constEnd()) {
        return *known;
    }
    const qint64 id = nextId++;
    mockGameIds.insert(gameName, id);
    return id;
}

SteloList Windows3dModListBeanExt::toSteloList(const Windows3dModListBean &bean) {
    SteloList list;
    for (const Windows3DModBean &mod : bean.list) {
        for (const Windows3DGameBean &game : mod.supportList) {
            SteloGameBean entry;
            // A game name supported by two mods yields two entries with the same id.
            entry.id = mockGameId(game.gameName);
            setPlatform(entry, game);
            entry.name = game.gameName;
            entry.gameType = static_cast<qint64>(GameType::mod3D);
            entry.gameSource = static_cast<qint64>(GameSource::third);
            // Every game of one mod shares the mod's url, md5 and numeric version.
            entry.modFile = ModFile{versionNumber(mod.version), mod.modMd5, mod.modUrl};
            entry.useConfigFile = game.useConfigFile.value_or(false);
            if (entry.useConfigFile) {
                // The older format has no md5 or version for configuration files, so these are ""
                // and 0. The url is "" when config_url is missing.
                entry.configFile = ConfigFile{0, QString(), game.configUrl.value_or(QString())};
            }
            // The mod's source page serves as the tutorial link.
            entry.tutorialUrl = mod.sourcePage;
            list.games.append(std::move(entry));
        }
    }
    return list;
}

} // namespace stelo
