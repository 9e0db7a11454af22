/*
 * Checks that DemoPrefix writes a Wine-style prefix that the application's own Windows scanners
 * for Steam, Epic Games and Vortia read as real installs. It also checks that writing again over a
 * prefix already in use adds only what is missing. Each test makes a fresh TempPrefix and calls
 * DemoPrefix::write, plus writeGameList where Vortia is scanned. It then waits on the scanners
 * through test::await and compares one summary line per app. The last test first seeds Wine-like
 * registry files, a user's DLL, an edited launcher file and a drive D: link, then checks that each
 * one is unchanged after two writes.
 */
#include "demo_prefix.h"
#include "manager/local_apps/scanner/windows_epic_games.h"
#include "manager/local_apps/scanner/windows_steam_games.h"
#include "manager/local_apps/scanner/windows_vortia_games.h"
#include "utils/windows/windows_utils.h"

#include "support/await.h"
#include "support/temp_prefix.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(DemoPrefix, HoldsASteamInstallWithTwoLibraries) {
    test::TempPrefix prefix;
    // Written twice: the second start finds its own files and links in place.
    devbackend::DemoPrefix::write(prefix.root());
    devbackend::DemoPrefix::write(prefix.root());

    // The scan reads the files written just above, and the summary below depends on the order in
    // which it returns the apps.
    const QList<LocalApp> apps = test::await(WindowsSteamGames::getInstance().scanLocalApps());
    QStringList summary;
    for (const LocalApp &app : apps) {
        // A missing launch command turns into an empty string, so it shows up as a mismatch in the
        // summary instead of a crash on the optional.
        summary << app.appId + QLatin1Char(' ') + app.appName + QLatin1Char(' ') +
                       app.launchCmd.value_or(QString());
    }
    EXPECT_EQ(summary, (QStringList{QStringLiteral("2310 Glacier Run steam://rungameid/2310"),
                                    QStringLiteral("4420 Harbor Lights steam://rungameid/4420"),
                                    QStringLiteral("5530 Night Tram steam://rungameid/5530"),
                                    QStringLiteral("7040 Paper Orbit steam://rungameid/7040")}));
    // This assert guards the indexing of apps[0] to apps[3] below. The EXPECT above runs first so
    // that a wrong list is reported in full.
    ASSERT_EQ(apps.size(), 4);

    // Cached artwork where the demo has it, the image store's addresses elsewhere.
    const auto cached = [](const std::optional<QString> &path) {
        // A path counts as cached only when it is set and names an existing regular file, so an
        // empty optional or an image-store address both fail.
        return path && QFileInfo(*path).isFile();
    };
    EXPECT_TRUE(cached(apps[0].imageUri) && cached(apps[0].bgImageUri) && cached(apps[0].headerImageUri) &&
                cached(apps[0].iconPath));
    EXPECT_TRUE(cached(apps[1].headerImageUri));
    // Harbor Lights has no cached cover, so its image address comes from the image store base
    // instead of a local file.
    EXPECT_TRUE(apps[1].imageUri->startsWith(WindowsSteamGames::imageStoreBase()));
    EXPECT_TRUE(cached(apps[2].imageUri) && cached(apps[2].headerImageUri) && cached(apps[2].iconPath));
    // Paper Orbit has no icon at all: iconPath stays empty and does not fall back to an address.
    EXPECT_FALSE(apps[3].iconPath);
    EXPECT_TRUE(apps[3].headerImageUri->startsWith(WindowsSteamGames::imageStoreBase()));
    // Night Tram sits in the second library on drive D, which shows that the scanner followed the
    // library list into drive_d.
    EXPECT_TRUE(
        apps[2].installPath->endsWith(QStringLiteral("/drive_d/SteamLibrary/steamapps/common/Night Tram")));
}

TEST(DemoPrefix, HoldsEpicGamesAndVortiaInstallsWithGamesThatCarryIcons) {
    test::TempPrefix prefix;
    devbackend::DemoPrefix::write(prefix.root());
    // The game list goes into the application support directory that WindowsUtils resolves, not
    // under the prefix root.
    devbackend::DemoPrefix::writeGameList(WindowsUtils::getApplicationSupportDir());

    QList<LocalApp> apps = test::await(WindowsEpicGames::getInstance().scanLocalApps());
    // The Epic results come first and the Vortia results are appended, which is the order the
    // expected summary lists.
    apps.append(test::await(WindowsVortiaGames::getInstance().scanLocalApps()));
    QStringList summary;
    for (const LocalApp &app : apps) {
        summary << app.appId + QLatin1Char(' ') + app.appName + QLatin1Char(' ') +
                       app.exeBaseName.value_or(QString());
        // Each game's executable is a Windows program with an icon of its own.
        EXPECT_EQ(app.smallIcon, false) << app.appId.toStdString();
        // An empty iconPath also fails here, because QFileInfo on an empty path reports size 0.
        EXPECT_GT(QFileInfo(app.iconPath.value_or(QString())).size(), 0) << app.appId.toStdString();
    }
    EXPECT_EQ(summary, (QStringList{QStringLiteral("Sandpiper Sandpiper Sandpiper.exe"),
                                    QStringLiteral("CopperLantern Copper Lantern CopperLantern.exe"),
                                    QStringLiteral("1234 Some Game SomeGame.exe"),
                                    QStringLiteral("vt-1007 Ember Keep EmberKeep.exe")}));
}

// A prefix that Wine has set up and the user has worked in: its registry files are Wine's
// (large, and holding other keys than the demo's), a demo game folder holds the user's own
// DXGI.DLL, the user edited a demo launcher file and pointed drive D: elsewhere. A start writes
// what is missing and nothing else.
TEST(DemoPrefix, AStartOverASetUpPrefixWritesOnlyWhatIsMissing) {
    test::TempPrefix prefix;
    // Each key adds a little over 100 bytes, so this loop writes several thousand keys the demo
    // never writes and pushes system.reg past 512 KiB. The check at the end shows the start left
    // this large file whole.
    QByteArray wineSystem("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n");
    for (int key = 0; wineSystem.size() < 512 * 1024; ++key) {
        wineSystem += "\n[Software\\\\Wine\\\\Demo" + QByteArray::number(key) +
                      "] 1700000000\n#time=1da0f0c2b4e6a10\n\"Value\"=\"" + QByteArray(40, 'x') + "\"\n";
    }
    const QByteArray wineUser(
        "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n");
    const QString gameFolder =
        QStringLiteral("drive_c/Program Files (x86)/Steam/steamapps/common/Glacier Run");
    const QByteArray usersDxgi("the user's own dxgi");
    const QByteArray editedIni("[Games]\nedited by the user\n");
    const QMap<QString, QByteArray> kept{
        {QStringLiteral("system.reg"), wineSystem},
        {QStringLiteral("user.reg"), wineUser},
        {gameFolder + QStringLiteral("/DXGI.DLL"), usersDxgi},
        {QStringLiteral("drive_c/Program Files (x86)/Steam/games.ini"), editedIni},
    };
    for (auto file = kept.cbegin(); file != kept.cend(); ++file) {
        // writeFile returns the written path, and an empty result means the write failed.
        // Asserting here stops the test before the start runs on a half-seeded prefix.
        ASSERT_FALSE(prefix.writeFile(file.key(), file.value()).isEmpty());
    }
    ASSERT_TRUE(QDir().mkpath(prefix.root() + QStringLiteral("/dosdevices")));
    // Drive D: already points at /mnt and not at the demo's drive_d, and the start must leave it
    // pointing there.
    ASSERT_TRUE(QFile::link(QStringLiteral("/mnt"), prefix.root() + QStringLiteral("/dosdevices/d:")));

    devbackend::DemoPrefix::write(prefix.root());
    // The second start must also leave the user's files alone, not just the first.
    devbackend::DemoPrefix::write(prefix.root());

    for (auto file = kept.cbegin(); file != kept.cend(); ++file) {
        EXPECT_EQ(test::readFileAt(prefix.root() + QLatin1Char('/') + file.key()), file.value())
            << file.key().toStdString();
    }
    // The list is exact: the folder still holds the user's DXGI.DLL unchanged beside the demo
    // executable, and nothing else was added.
    EXPECT_EQ(QDir(prefix.root() + QLatin1Char('/') + gameFolder).entryList(QDir::Files),
              (QStringList{QStringLiteral("DXGI.DLL"), QStringLiteral("GlacierRun.exe")}));
    EXPECT_EQ(QFileInfo(prefix.root() + QStringLiteral("/dosdevices/d:")).symLinkTarget(),
              QStringLiteral("/mnt"));
    // What was missing is there: the other demo files and drive C:'s link.
    EXPECT_TRUE(QFileInfo(prefix.root() + QStringLiteral("/drive_c/Program Files (x86)/Steam/steamapps/"
                                                         "appmanifest_2310.acf"))
                    .isFile());
    // isDir follows the c: link, so it passes only when the link the start created resolves to a
    // directory.
    EXPECT_TRUE(QFileInfo(prefix.root() + QStringLiteral("/dosdevices/c:")).isDir());
}

} // namespace
} // namespace stelo
