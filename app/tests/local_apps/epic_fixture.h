/*
 * Builds the files an Epic Games scanner reads inside a temporary prefix. The constructor writes
 * the launcher's stub executable and its two registry keys, then creates the manifest directory.
 * Tests build installation entries and manifests with the static helpers, then write them with
 * `writeInstallList` and `writeManifest`. Paths come from `WindowsEpicGames` itself, so the
 * fixture and the scanner agree on where the files live. The fixture holds a reference to the
 * prefix, which must outlive it.
 */
#pragma once

// An Epic Games install inside a temporary prefix: the launcher's registry keys and its
// executable, the installation list and manifests under ProgramData, and game folders.

#include "manager/local_apps/scanner/windows_epic_games.h"
#include "support/temp_prefix.h"
#include "windows/pe_icon_fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace stelo::test {

class EpicFixture {
public:
    explicit EpicFixture(TempPrefix &prefix)
        : m_prefix(prefix) {
        m_prefix.writeFile(
            QStringLiteral("drive_c/Program Files (x86)/Epic Games/Launcher/Portal/Binaries/Win64/"
                           "EpicGamesLauncher.exe"),
            "MZ");
        // In the C++ literal each `\\\\` yields two backslashes in the registry text. The values
        // go through `registryString` before being inserted.
        m_prefix.addUserRegistryKeys(
            QStringLiteral("[Software\\\\Epic Games\\\\EpicGamesLauncher] 1700000000\n"
                           "\"AppDataPath\"=%1\n\n"
                           "[Software\\\\Epic Games\\\\EOS] 1700000000\n"
                           "\"ModSdkCommand\"=%2\n")
                .arg(registryString(QStringLiteral("C:\\ProgramData\\Epic\\EpicGamesLauncher\\Data\\")),
                     registryString(QStringLiteral("C:\\Program Files (x86)\\Epic Games\\Launcher\\Portal\\"
                                                   "Binaries\\Win64\\EpicGamesLauncher.exe"))));
        // The directory is made up front so that `writeManifest` can write into it.
        QDir().mkpath(manifestDir());
    }

    QString programData() const { return m_prefix.driveC() + QStringLiteral("/ProgramData"); }
    // Derived from the scanner's own path function, so a change to where the scanner looks moves
    // the fixture with it.
    QString manifestDir() const { return WindowsEpicGames::manifestDir(programData()); }
    QString installListPath() const { return WindowsEpicGames::installListPath(programData()); }

    static QJsonObject installation(const QString &artifactId, const QString &appName,
                                    const QString &version = QStringLiteral("1.0.0")) {
        // The namespace and item ids come from the lower-cased artifact id: "Sandpiper" gives
        // "ns-sandpiper" and "item-sandpiper", which then appear in the launch URI.
        return {{QStringLiteral("NamespaceId"), QStringLiteral("ns-") + artifactId.toLower()},
                {QStringLiteral("ItemId"), QStringLiteral("item-") + artifactId.toLower()},
                {QStringLiteral("ArtifactId"), artifactId},
                {QStringLiteral("AppVersion"), version},
                {QStringLiteral("AppName"), appName}};
    }

    static QJsonObject manifest(const QString &appName, const QString &installLocation,
                                const QString &launchExecutable, const QString &displayName) {
        return {{QStringLiteral("FormatVersion"), 0},
                {QStringLiteral("AppName"), appName},
                {QStringLiteral("InstallLocation"), installLocation},
                {QStringLiteral("LaunchExecutable"), launchExecutable},
                {QStringLiteral("DisplayName"), displayName}};
    }

    void writeInstallList(const QJsonArray &installations) const {
        // The entries are wrapped under the `InstallationList` key of a single JSON object.
        writeFileAt(installListPath(),
                    QJsonDocument(QJsonObject{{QStringLiteral("InstallationList"), installations}}).toJson());
    }

    void writeManifest(const QString &fileName, const QJsonObject &manifest) const {
        writeFileAt(manifestDir() + QLatin1Char('/') + fileName, QJsonDocument(manifest).toJson());
    }

    // A game executable below drive C:, with a one-colour icon or, without a colour, a stub
    // that has no icon.
    QString addGame(const QString &relativePath, const QColor &iconColor = {}) const {
        const QString path = m_prefix.driveC() + QLatin1Char('/') + relativePath;
        // A default `QColor` is invalid, so leaving out the colour picks the iconless stub.
        if (iconColor.isValid()) {
            // A failure to write the icon executable marks the test as failed but still returns
            // the path.
            EXPECT_TRUE(writeIconExecutable(path, iconColor));
        } else {
            writeFileAt(path, "MZ");
        }
        return path;
    }

private:
    TempPrefix &m_prefix;
};

} // namespace stelo::test
