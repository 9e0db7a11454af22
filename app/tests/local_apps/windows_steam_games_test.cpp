/*
 * Tests the Windows Steam scanner against a fake Steam install that SteamFixture builds inside a
 * temporary prefix. Each test writes libraryfolders.vdf, app manifests and artwork, runs one full
 * scan through the singleton, and compares the returned LocalApp list, order included, with lists
 * built by steamApp. The tests pin which libraries and manifests count and how install folders and
 * artwork are resolved. They also pin that a damaged, oversized or deeply nested manifest costs
 * only its own game, while an unusable library list or Steam path empties the whole scan.
 */
#include "local_apps/steam_fixture.h"
#include "manager/local_apps/scanner/launcher_file_limits.h"
#include "manager/local_apps/scanner/windows_steam_games.h"

#include "support/await.h"
#include "support/temp_prefix.h"

#include <QDateTime>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using test::SteamFixture;

// Blocks until the singleton's asynchronous scan finishes and returns its games; tests call it
// again after changing files and expect the new state.
QList<LocalApp> scanSteam() {
    return test::await(WindowsSteamGames::getInstance().scanLocalApps());
}

// Web artwork URL: the store base, a slash, the appid, then the file, which brings its own leading
// slash; for "570" and "/header.jpg" this gives base + "/570/header.jpg".
QString web(const QString &appId, const QString &file) {
    return WindowsSteamGames::imageStoreBase() + QLatin1Char('/') + appId + file;
}

LocalApp steamApp(const QString &appId, const QString &name, const QString &installPath) {
    LocalApp app(appId, name, QStringLiteral("version"));
    app.platformType = 3;
    app.installPath = installPath;
    app.select = true;
    app.launchCmd = QStringLiteral("steam://rungameid/") + appId;
    app.imageUri = web(appId, QStringLiteral("/library_600x900.jpg"));
    app.bgImageUri = web(appId, QStringLiteral("/library_hero.jpg"));
    app.headerImageUri = web(appId, QStringLiteral("/header.jpg"));
    return app;
}

TEST(WindowsSteamGames, LibrariesManifestsAndArtwork) {
    test::TempPrefix prefix;
    const SteamFixture steam(prefix);
    // Expected paths below are built from the canonical path of drive D, so the scan is expected
    // to report resolved paths.
    const QString driveD = QFileInfo(steam.addDriveD()).canonicalFilePath();
    const QString library = driveD + QStringLiteral("/SteamLibrary");
    // Doubled backslashes are VDF escapes. Entry 1 names a folder that does not exist, 2 is a bare
    // value rather than a block, 3 has no path, and 4 spells the library in lower case while the
    // folder on disk is "SteamLibrary"; games are still expected from 4.
    steam.writeLibraryFolders({
        SteamFixture::library(0, QStringLiteral("C:\\\\Program Files (x86)\\\\Steam")),
        SteamFixture::library(1, QStringLiteral("C:\\\\Missing Library")),
        QStringLiteral("\t\"2\"\t\t\"D:\\\\Old Format\"\n"),
        QStringLiteral("\t\"3\"\n\t{\n\t\t\"label\"\t\t\"no path\"\n\t}\n"),
        SteamFixture::library(4, QStringLiteral("d:\\\\steamlibrary")),
    });

    const QString steamDir = steam.steamDir();
    // Manifest names as Windows would match them, install folders spelled otherwise on disk.
    steam.writeManifest(steamDir, QStringLiteral("570"),
                        SteamFixture::manifest(QStringLiteral("570"), QStringLiteral("Dota 2"),
                                               QStringLiteral("Dota 2 Beta")),
                        QStringLiteral("dota 2 beta"));
    // Redistributables and SDK get complete manifests and folders, yet neither is in the expected
    // list.
    steam.writeManifest(steamDir, QStringLiteral("228980"),
                        SteamFixture::manifest(QStringLiteral("228980"), QStringLiteral("Redistributables"),
                                               QStringLiteral("Redist")),
                        QStringLiteral("Redist"));
    steam.writeManifest(
        steamDir, QStringLiteral("1007"),
        SteamFixture::manifest(QStringLiteral("1007"), QStringLiteral("SDK"), QStringLiteral("SDK")),
        QStringLiteral("SDK"));
    // Written without an install folder, so this game is expected to count as not installed.
    steam.writeManifest(steamDir, QStringLiteral("4420"),
                        SteamFixture::manifest(QStringLiteral("4420"), QStringLiteral("Not Installed"),
                                               QStringLiteral("Not Installed")));
    // Its installdir climbs out of steamapps/common; the game is expected to be dropped rather
    // than resolved outside the library.
    steam.writeManifest(steamDir, QStringLiteral("99"),
                        SteamFixture::manifest(QStringLiteral("99"), QStringLiteral("Escape"),
                                               QStringLiteral("..\\\\..\\\\..")));
    // An upper-case .ACF extension and no appmanifest_ prefix; its installdir points at Dota's
    // existing folder, so reading it would add a second app the expected list does not have.
    SteamFixture::writeText(
        steamDir + QStringLiteral("/steamapps/notes.ACF"),
        SteamFixture::manifest(QStringLiteral("5"), QStringLiteral("Upper"), QStringLiteral("dota 2 beta")));
    // A directory whose name ends in .acf must be passed over, not opened as a manifest.
    QDir().mkpath(steamDir + QStringLiteral("/steamapps/folder.acf"));

    // Half-written, a numeric name, a leading-zero appid.
    steam.writeManifest(library, QStringLiteral("10"),
                        QStringLiteral("\"AppState\"\n{\n\t\"appid\"\t\t\"10\"\n\t\"name\"\t\t\"Counter"),
                        QStringLiteral("Half"));
    // The name "007" must stay the text "007" rather than be read as a number.
    steam.writeManifest(
        library, QStringLiteral("2048"),
        SteamFixture::manifest(QStringLiteral("2048"), QStringLiteral("007"), QStringLiteral("007")),
        QStringLiteral("007"));
    // The file name says 300 while the manifest's appid reads "0300"; the expected app carries
    // "300" in its id and web URLs.
    steam.writeManifest(library, QStringLiteral("300"),
                        SteamFixture::manifest(QStringLiteral("0300"), QStringLiteral("Quiet Harbor"),
                                               QStringLiteral("Quiet Harbor")),
                        QStringLiteral("Quiet Harbor"));

    // Local artwork for 570: a localized cover, an icon, a hero and a header whose name differs
    // only in case; the expected Dota takes all four local paths.
    const QString cover = steam.writeArtwork(QStringLiteral("570_library_600x900_schinese.jpg"));
    const QString icon = steam.writeArtwork(QStringLiteral("570_icon.jpg"));
    const QString hero = steam.writeArtwork(QStringLiteral("570_library_hero.jpg"));
    const QString header = steam.writeArtwork(QStringLiteral("570_Library_Header.JPG"));
    // A localized header is written too, but the plain-named header above is the one expected.
    steam.writeArtwork(QStringLiteral("570_header_schinese.jpg"));
    // Appid 300 has only a local header, so its cover and hero stay web URLs.
    const QString harborHeader = steam.writeArtwork(QStringLiteral("300_header.jpg"));

    // The scan is bracketed by these two clock readings, and every addTimeMillis must fall between
    // them.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QList<LocalApp> apps = scanSteam();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    LocalApp dota = steamApp(QStringLiteral("570"), QStringLiteral("Dota 2"),
                             steamDir + QStringLiteral("/steamapps/common/dota 2 beta"));
    dota.imageUri = cover;
    dota.iconPath = icon;
    dota.bgImageUri = hero;
    dota.headerImageUri = header;
    const LocalApp numericName = steamApp(QStringLiteral("2048"), QStringLiteral("007"),
                                          library + QStringLiteral("/steamapps/common/007"));
    LocalApp harbor = steamApp(QStringLiteral("300"), QStringLiteral("Quiet Harbor"),
                               library + QStringLiteral("/steamapps/common/Quiet Harbor"));
    harbor.headerImageUri = harborHeader;

    // Cleared after its check so the list comparison below ignores the timestamp.
    for (LocalApp &app : apps) {
        ASSERT_TRUE(app.addTimeMillis.has_value());
        EXPECT_GE(*app.addTimeMillis, before);
        EXPECT_LE(*app.addTimeMillis, after);
        app.addTimeMillis.reset();
    }
    // QList equality is ordered: Dota from the Steam folder first, then 2048 and 300 from drive D.
    EXPECT_EQ(apps, (QList<LocalApp>{dota, numericName, harbor}));
    EXPECT_TRUE(WindowsSteamGames::imageStoreBase().endsWith(QStringLiteral("/steam/apps")));
}

TEST(WindowsSteamGames, FindsNothingWithoutAUsableSteam) {
    struct Case {
        const char *name;
        std::function<void(const SteamFixture &)> setUp;
    };
    const QString manifest = SteamFixture::manifest(QStringLiteral("570"), QStringLiteral("Dota 2"),
                                                    QStringLiteral("dota 2 beta"));
    const auto withOneGame = [manifest](const SteamFixture &steam) {
        steam.writeLibraryFolders(
            {SteamFixture::library(0, QStringLiteral("C:\\\\Program Files (x86)\\\\Steam"))});
        steam.writeManifest(steam.steamDir(), QStringLiteral("570"), manifest, QStringLiteral("dota 2 beta"));
    };
    // Each case breaks one part of a working single-game install.
    const std::vector<Case> cases = {
        {"no Steam in the registry",
         [&](const SteamFixture &steam) {
             withOneGame(steam);
             // The user.reg three levels above the Steam folder is where the fixture keeps the
             // registry; without it there is no Steam path to read.
             QFile::remove(steam.steamDir() + QStringLiteral("/../../../user.reg"));
         }},
        {"no libraryfolders.vdf",
         [&](const SteamFixture &steam) {
             withOneGame(steam);
             QFile::remove(steam.steamDir() + QStringLiteral("/steamapps/libraryfolders.vdf"));
         }},
        {"libraryfolders.vdf that does not decode",
         [&](const SteamFixture &steam) {
             withOneGame(steam);
             // A libraryfolders block with no entries yields no libraries.
             SteamFixture::writeText(steam.steamDir() + QStringLiteral("/steamapps/libraryfolders.vdf"),
                                     QStringLiteral("\"libraryfolders\" {\n}\n"));
         }},
        {"libraryfolders.vdf over its size limit",
         [&](const SteamFixture &steam) {
             withOneGame(steam);
             // One byte over steamLibraryFoldersBytes.
             SteamFixture::resizeFile(steam.steamDir() + QStringLiteral("/steamapps/libraryfolders.vdf"),
                                      launcher_limits::steamLibraryFoldersBytes + 1);
         }},
        {"libraryfolders.vdf nested 300,000 levels deep",
         [&](const SteamFixture &steam) {
             withOneGame(steam);
             // The scan must reject this deep nesting and return, not run out of stack.
             SteamFixture::writeText(steam.steamDir() + QStringLiteral("/steamapps/libraryfolders.vdf"),
                                     SteamFixture::nestedManifest(300000));
         }},
        {"a Steam path without a drive",
         [&](const SteamFixture &steam) {
             withOneGame(steam);
             steam.writeRegistry(QStringLiteral("program files (x86)/steam"));
         }},
        {"an empty Steam path",
         [&](const SteamFixture &steam) {
             withOneGame(steam);
             steam.writeRegistry(QString());
         }},
    };
    // Every case gets a fresh prefix and first proves exactly one game is found, so an empty
    // result can only come from what setUp breaks; setUp's own withOneGame call rewrites the same
    // files and changes nothing.
    for (const Case &c : cases) {
        test::TempPrefix prefix;
        const SteamFixture steam(prefix);
        withOneGame(steam);
        ASSERT_EQ(scanSteam().size(), 1) << c.name;
        c.setUp(steam);
        EXPECT_TRUE(scanSteam().isEmpty()) << c.name;
    }
}

TEST(WindowsSteamGames, OversizedAndDeeplyNestedManifestsCostOnlyTheirOwnGame) {
    test::TempPrefix prefix;
    const SteamFixture steam(prefix);
    steam.writeLibraryFolders(
        {SteamFixture::library(0, QStringLiteral("C:\\\\Program Files (x86)\\\\Steam"))});
    const QString steamDir = steam.steamDir();
    // Writes appmanifest_<id>.acf with installdir equal to the appid and returns that file's path
    // so it can be resized.
    const auto write = [&](const QString &appId, const QString &text) {
        steam.writeManifest(steamDir, appId, text, appId);
        return steamDir + QStringLiteral("/steamapps/appmanifest_%1.acf").arg(appId);
    };
    const auto manifest = [](const QString &appId) {
        return SteamFixture::manifest(appId, QStringLiteral("Game ") + appId, appId);
    };
    // A manifest padded with blank lines to exactly its limit is still read.
    const QString atLimit = write(QStringLiteral("10"), manifest(QStringLiteral("10")));
    // leftJustified pads with '\n' up to exactly steamManifestBytes characters and never
    // truncates, so appid 10's manifest sits exactly at the limit and must still be read.
    SteamFixture::writeText(atLimit,
                            manifest(QStringLiteral("10"))
                                .leftJustified(int(launcher_limits::steamManifestBytes), QLatin1Char('\n')));
    // One byte over the limit: dropped.
    SteamFixture::resizeFile(write(QStringLiteral("20"), manifest(QStringLiteral("20"))),
                             launcher_limits::steamManifestBytes + 1);
    // A 1 GiB file (1 << 30 bytes): also dropped.
    SteamFixture::resizeFile(write(QStringLiteral("21"), manifest(QStringLiteral("21"))), qint64(1) << 30);
    // Two 300,000-deep nestings, the second built with nestedManifest's false flag; both dropped.
    write(QStringLiteral("30"), SteamFixture::nestedManifest(300000));
    write(QStringLiteral("31"), SteamFixture::nestedManifest(300000, false));
    write(QStringLiteral("40"), manifest(QStringLiteral("40")));

    QStringList found;
    for (const LocalApp &app : scanSteam()) {
        found << app.appId;
    }
    // Only 10 and 40 survive, in that order; the bad manifests do not stop the one after them.
    EXPECT_EQ(found, (QStringList{QStringLiteral("10"), QStringLiteral("40")}));
}

} // namespace
} // namespace stelo
