#pragma once

// A Vortia launcher install inside a temporary prefix: its App Paths key, games registered
// under "Skiff" or under their own install keys, their folders, and the roaming game list.

#include "manager/local_apps/scanner/windows_vortia_games.h"
#include "support/temp_prefix.h"
#include "windows/pe_icon_fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <utility>

namespace stelo::test {

class VortiaFixture {
public:
    using Values = QList<std::pair<QString, QString>>;

    explicit VortiaFixture(TempPrefix &prefix)
        : m_prefix(prefix) {
        m_prefix.addUserRegistryKeys(
            QStringLiteral("[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\Vortia.exe] "
                           "1700000000\n@=%1\n")
                .arg(registryString(QStringLiteral("C:\\Program Files (x86)\\Vortia\\Vortia.exe"))));
    }

    // A key below HKEY_CURRENT_USER "Software" with text values.
    void addKey(const QString &path, const Values &values) const {
        QString text = QStringLiteral("[Software\\\\%1] 1700000000\n")
                           .arg(QString(path).replace(QLatin1Char('\\'), QStringLiteral("\\\\")));
        for (const auto &[name, value] : values) {
            text += registryString(name) + QLatin1Char('=') + registryString(value) + QLatin1Char('\n');
        }
        m_prefix.addUserRegistryKeys(text);
    }

    // A game folder below drive C: (its Windows path after "C:\") with the uninstaller the
    // launcher puts there, unless uninstallerName is empty.
    QString addGameFolder(const QString &windowsPath, const QString &uninstallerName) const {
        const QString folder = hostPath(windowsPath);
        QDir().mkpath(folder);
        if (!uninstallerName.isEmpty()) {
            writeFileAt(folder + QLatin1Char('/') + uninstallerName, "MZ");
        }
        return folder;
    }

    // An executable with a one-colour icon at a Windows path below drive C:.
    QString addExe(const QString &windowsPath, const QColor &color) const {
        const QString path = hostPath(windowsPath);
        EXPECT_TRUE(writeIconExecutable(path, color));
        return path;
    }

    QString hostPath(const QString &windowsPath) const {
        return m_prefix.driveC() + QLatin1Char('/') +
               QString(windowsPath).mid(3).replace(QLatin1Char('\\'), QLatin1Char('/'));
    }

    static QJsonObject item(const QString &regInstall, const QString &zarnName, const QString &gameId,
                            const QString &fileSignatures, bool useSignatures) {
        return {
            {QStringLiteral("reg_install"), regInstall},  {QStringLiteral("reg_setup"), QString()},
            {QStringLiteral("reg_location"), QString()},  {QStringLiteral("file_signatures"), fileSignatures},
            {QStringLiteral("zarn_name"), zarnName},      {QStringLiteral("game_id"), gameId},
            {QStringLiteral("reg_uninstall"), QString()}, {QStringLiteral("use_signatures"), useSignatures}};
    }

    static QByteArray list(const QJsonArray &items) {
        return QJsonDocument(QJsonObject{{QStringLiteral("data_version"), 4},
                                         {QStringLiteral("update_time"), QStringLiteral("2026-05-01")},
                                         {QStringLiteral("data"), items}})
            .toJson();
    }

    void writeRoamingList(const QByteArray &document) const {
        writeFileAt(WindowsVortiaGames::roamingGameListPath(), document);
    }

private:
    TempPrefix &m_prefix;
};

} // namespace stelo::test
