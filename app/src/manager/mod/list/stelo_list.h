#pragma once

// The mod list in its current format: the games that have a 3D mod for this device, as the
// object storage serves them. Decoding is strict: a missing required key or a value of the
// wrong type rejects the whole document (JsonDecodeError), and every integer is any JSON number
// truncated toward zero.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace stelo {

// A file the list names for a game: the mod archive or the quality configuration file. The md5
// is the hex digest the download is checked against; "" when the list gave none (the older
// format has none for configuration files).
struct ListFile {
    qint64 version = 0;
    QString md5;
    QString url;

    static ListFile fromJson(const QJsonObject &json);
};
using ModFile = ListFile;
using ConfigFile = ListFile;

// What every launcher part of an entry says about where the mod and the configuration go.
struct PlatformPaths {
    std::optional<QString> modRelativePath;
    std::optional<qint64> configPathType;
    std::optional<QString> configRelativePath;
    // Read by the pages' listing rule.
    std::optional<qint64> showTag;

    void readPaths(const QJsonObject &json);
};

struct SteamConfig : PlatformPaths {
    QString steamId;

    static SteamConfig fromJson(const QJsonObject &json);
};

struct EpicConfig : PlatformPaths {
    QString epicId;
    QString epicSlugId;

    static EpicConfig fromJson(const QJsonObject &json);
};

struct VortiaConfig : PlatformPaths {
    QString vortiaId;

    static VortiaConfig fromJson(const QJsonObject &json);
};

// One game of the list. The numbers are kept as sent; SteloGameBeanExt reads them through
// checked enum lookups.
struct SteloGameBean {
    // The key of everything per game: the stored row, the in-progress lists, the view record.
    qint64 id = 0;
    QString name;
    // Launcher numbers; only the first one counts.
    QList<qint64> platforms;
    qint64 gameType = 0;
    qint64 gameSource = 0;
    bool useConfigFile = false;
    std::optional<SteamConfig> steamConfig;
    std::optional<EpicConfig> epicConfig;
    std::optional<VortiaConfig> vortiaConfig;
    std::optional<ModFile> modFile;
    // A page with manual configuration steps.
    std::optional<QString> tutorialUrl;
    std::optional<ConfigFile> configFile;
    std::optional<QString> backgroundImageUrl;
    std::optional<QString> coverImageUrl;

    static SteloGameBean fromJson(const QJsonObject &json);
};

struct SteloList {
    QList<SteloGameBean> games;

    // Needs "games" and a numeric "update_time" (which is not kept).
    static SteloList fromJson(const QJsonObject &json);
};

} // namespace stelo
