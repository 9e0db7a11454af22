#include "manager/mod/list/stelo_list.h"

#include "manager/business/beans/bean_json.h"
#include "utils/json/json_read.h"

namespace stelo {
namespace {

template <typename Part> std::optional<Part> optionalPart(const QJsonObject &json, const QString &key) {
    const auto object = json::optionalObject(json, key);
    return object ? std::optional(Part::fromJson(*object)) : std::nullopt;
}

QList<qint64> integers(const QJsonArray &array, const QString &key) {
    QList<qint64> numbers;
    numbers.reserve(array.size());
    for (const QJsonValue &element : array) {
        numbers.append(json::toInteger(element, key));
    }
    return numbers;
}

} // namespace

ListFile ListFile::fromJson(const QJsonObject &json) {
    return {json::requiredInteger(json, QStringLiteral("version")),
            json::requiredText(json, QStringLiteral("md5")), json::requiredText(json, QStringLiteral("url"))};
}

void PlatformPaths::readPaths(const QJsonObject &json) {
    modRelativePath = json::optionalText(json, QStringLiteral("mod_relative_path"));
    configPathType = json::optionalInteger(json, QStringLiteral("config_path_type"));
    configRelativePath = json::optionalText(json, QStringLiteral("config_relative_path"));
    showTag = json::optionalInteger(json, QStringLiteral("show_tag"));
}

SteamConfig SteamConfig::fromJson(const QJsonObject &json) {
    SteamConfig config;
    config.steamId = json::requiredText(json, QStringLiteral("steam_id"));
    config.readPaths(json);
    return config;
}

EpicConfig EpicConfig::fromJson(const QJsonObject &json) {
    EpicConfig config;
    config.epicId = json::requiredText(json, QStringLiteral("epic_id"));
    config.epicSlugId = json::requiredText(json, QStringLiteral("epic_slug_id"));
    config.readPaths(json);
    return config;
}

VortiaConfig VortiaConfig::fromJson(const QJsonObject &json) {
    VortiaConfig config;
    config.vortiaId = json::requiredText(json, QStringLiteral("vortia_id"));
    config.readPaths(json);
    return config;
}

SteloGameBean SteloGameBean::fromJson(const QJsonObject &json) {
    SteloGameBean bean;
    bean.id = json::requiredInteger(json, QStringLiteral("id"));
    bean.name = json::requiredText(json, QStringLiteral("name"));
    bean.platforms =
        integers(json::requiredArray(json, QStringLiteral("platforms")), QStringLiteral("platforms"));
    bean.gameType = json::requiredInteger(json, QStringLiteral("game_type"));
    bean.gameSource = json::requiredInteger(json, QStringLiteral("game_source"));
    bean.useConfigFile = json::optionalBool(json, QStringLiteral("use_config_file")).value_or(false);
    bean.steamConfig = optionalPart<SteamConfig>(json, QStringLiteral("steam_config"));
    bean.epicConfig = optionalPart<EpicConfig>(json, QStringLiteral("epic_config"));
    bean.vortiaConfig = optionalPart<VortiaConfig>(json, QStringLiteral("vortia_config"));
    bean.modFile = optionalPart<ModFile>(json, QStringLiteral("mod_file"));
    bean.tutorialUrl = json::optionalText(json, QStringLiteral("tutorial_url"));
    bean.configFile = optionalPart<ConfigFile>(json, QStringLiteral("config_file"));
    bean.backgroundImageUrl = json::optionalText(json, QStringLiteral("background_image_url"));
    bean.coverImageUrl = json::optionalText(json, QStringLiteral("cover_image_url"));
    return bean;
}

SteloList SteloList::fromJson(const QJsonObject &json) {
    json::requiredInteger(json, QStringLiteral("update_time"));
    return {beanjson::readObjects<SteloGameBean>(json::requiredArray(json, QStringLiteral("games")),
                                                 QStringLiteral("games"))};
}

} // namespace stelo
