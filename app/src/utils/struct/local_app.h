#pragma once

// One game installed on the PC, whichever launcher installed it. Stored in the LocalApp table
// of the local database, one row per appId.

#include "utils/struct/record_id.h"

#include <QString>

#include <optional>
#include <utility>

namespace stelo {

struct LocalApp {
    LocalApp() = default;
    LocalApp(QString appId, QString appName, QString version)
        : appId(std::move(appId))
        , appName(std::move(appName))
        , version(std::move(version)) {}

    bool operator==(const LocalApp &) const = default;

    qint64 id = kAutoIncrementId;
    QString appId;
    QString appName;
    QString version;
    std::optional<bool> select;
    std::optional<bool> newInstalled;
    std::optional<qint64> installTimeMillis;
    std::optional<qint64> addTimeMillis;
    // Launcher number: 0 none, 1 local game, 3 Steam, 4 Epic Games, 5 Vortia.
    qint64 platformType = 0;
    std::optional<QString> imageUri;
    std::optional<QString> configurationImageUri;
    std::optional<QString> bgImageUri;
    std::optional<QString> configurationBackgroundUri;
    std::optional<QString> headerImageUri;
    std::optional<QString> iconPath;
    std::optional<bool> smallIcon;
    std::optional<QString> installPath;
    std::optional<QString> launchCmd;
    std::optional<QString> launchParams;
    std::optional<QString> uninstallCmd;
    std::optional<QString> exeBaseName;
    std::optional<bool> use3D;
    std::optional<QString> exeDesc;
    std::optional<QString> exeProduceName;
    std::optional<QString> exeCopyright;
    std::optional<QString> exeOriginName;
};

} // namespace stelo
