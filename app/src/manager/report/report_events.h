#pragma once

// The usage events that carry parameters. A field left unset is reported as "null".

#include "manager/report/report_params.h"

#include <QString>

#include <optional>

namespace stelo {

struct GameLaunchEvent {
    std::optional<QString> gameName;
    std::optional<QString> displayMode;
    std::optional<QString> gameCategory;
    std::optional<QString> modVersion;
    std::optional<QString> profileVersion;

    static QString eventName() { return QStringLiteral("game_launch"); }
    ReportParams toMap() const;
    QString toString() const;
};

struct GameModInstallCompleteEvent {
    std::optional<QString> gameName;
    std::optional<QString> installResult;
    std::optional<QString> errorCode;
    std::optional<QString> modVersion;
    std::optional<QString> profileVersion;

    static QString eventName() { return QStringLiteral("game_mod_install_complete"); }
    ReportParams toMap() const;
    QString toString() const;
};

struct GameModUninstallCompleteEvent {
    std::optional<QString> gameName;
    std::optional<QString> uninstallResult;
    std::optional<QString> errorCode;
    std::optional<QString> modVersion;
    std::optional<QString> profileVersion;

    static QString eventName() { return QStringLiteral("game_mod_uninstall_complete"); }
    ReportParams toMap() const;
    QString toString() const;
};

struct VideoPlayCompleteEvent {
    QString videoContentType;
    qint64 playDuration = 0;

    static QString eventName() { return QStringLiteral("video_play_complete"); }
    ReportParams toMap() const;
    QString toString() const;
};

} // namespace stelo
