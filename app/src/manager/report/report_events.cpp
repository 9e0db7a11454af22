#include "manager/report/report_events.h"

#include <QStringList>

namespace stelo {

namespace {

QVariant valueOf(const std::optional<QString> &field) {
    return field ? QVariant(*field) : QVariant();
}

QString textOf(const QVariant &value) {
    return value.isNull() ? QStringLiteral("null") : value.toString();
}

QString describe(const QString &record, const ReportParams &fields, const QStringList &names) {
    QStringList parts;
    for (int index = 0; index < fields.size(); ++index) {
        parts.append(names.at(index) + QStringLiteral(": ") + textOf(fields.at(index).second));
    }
    return record + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

ReportParams GameLaunchEvent::toMap() const {
    return {{QStringLiteral("game_name"), valueOf(gameName)},
            {QStringLiteral("display_mode"), valueOf(displayMode)},
            {QStringLiteral("game_category"), valueOf(gameCategory)},
            {QStringLiteral("mod_version"), valueOf(modVersion)},
            {QStringLiteral("profile_version"), valueOf(profileVersion)}};
}

QString GameLaunchEvent::toString() const {
    return describe(QStringLiteral("GameLaunchEvent"), toMap(),
                    {QStringLiteral("gameName"), QStringLiteral("displayMode"),
                     QStringLiteral("gameCategory"), QStringLiteral("modVersion"),
                     QStringLiteral("profileVersion")});
}

ReportParams GameModInstallCompleteEvent::toMap() const {
    return {{QStringLiteral("game_name"), valueOf(gameName)},
            {QStringLiteral("install_result"), valueOf(installResult)},
            {QStringLiteral("error_code"), valueOf(errorCode)},
            {QStringLiteral("mod_version"), valueOf(modVersion)},
            {QStringLiteral("profile_version"), valueOf(profileVersion)}};
}

QString GameModInstallCompleteEvent::toString() const {
    return describe(QStringLiteral("GameModInstallCompleteEvent"), toMap(),
                    {QStringLiteral("gameName"), QStringLiteral("installResult"), QStringLiteral("errorCode"),
                     QStringLiteral("modVersion"), QStringLiteral("profileVersion")});
}

ReportParams GameModUninstallCompleteEvent::toMap() const {
    return {{QStringLiteral("game_name"), valueOf(gameName)},
            {QStringLiteral("uninstall_result"), valueOf(uninstallResult)},
            {QStringLiteral("error_code"), valueOf(errorCode)},
            {QStringLiteral("mod_version"), valueOf(modVersion)},
            {QStringLiteral("profile_version"), valueOf(profileVersion)}};
}

QString GameModUninstallCompleteEvent::toString() const {
    return describe(QStringLiteral("GameModUninstallCompleteEvent"), toMap(),
                    {QStringLiteral("gameName"), QStringLiteral("uninstallResult"),
                     QStringLiteral("errorCode"), QStringLiteral("modVersion"),
                     QStringLiteral("profileVersion")});
}

ReportParams VideoPlayCompleteEvent::toMap() const {
    return {{QStringLiteral("video_content_type"), videoContentType},
            {QStringLiteral("play_duration"), playDuration}};
}

QString VideoPlayCompleteEvent::toString() const {
    return describe(QStringLiteral("VideoPlayCompleteEvent"), toMap(),
                    {QStringLiteral("videoContentType"), QStringLiteral("playDuration")});
}

} // namespace stelo
