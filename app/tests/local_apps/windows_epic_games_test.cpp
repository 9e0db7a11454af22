/*
 * Checks the Epic scanner against launcher files that EpicFixture lays out in a temporary prefix:
 * game executables, .item manifests and an installation list. Each test runs scanLocalApps, then
 * compares the records or the icons written to the scanner's data folder. The cases pin how
 * installations are paired with manifests, which entries are skipped, the size limits on manifests
 * and on the list, which file names count as manifests, peak memory while many manifests are read,
 * and the scan's need for both the launcher executable and the list.
 */
#include "local_apps/epic_fixture.h"
#include "manager/local_apps/scanner/windows_epic_games.h"
#include "utils/image/generic_program_icon.h"
#include "utils/image/icon_images.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_utils.h"

#include "support/await.h"
#include "support/resource_use.h"
#include "support/temp_prefix.h"

#include <QDateTime>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using test::EpicFixture;

// Awaits the shared scanner instance, so each call scans the current prefix afresh.
QList<LocalApp> scanEpic() {
    return test::await(WindowsEpicGames::getInstance().scanLocalApps());
}

// Icons go in the scanner's own data folder under "epic".
QString epicIconPath(const QString &fileName) {
    return WindowsUtils::getOwnDataDir(QStringLiteral("epic")) + QLatin1Char('/') + fileName;
}

LocalApp epicApp(const QString &artifactId, const QString &name, const QString &installPath,
                 const QString &exeBaseName, const QString &iconFile, bool smallIcon) {
    LocalApp app(artifactId, name, QStringLiteral("1.0.0"));
    app.platformType = 4;
    app.iconPath = epicIconPath(iconFile);
    app.smallIcon = smallIcon;
    app.installPath = installPath;
    app.exeBaseName = exeBaseName;
    app.select = true;
    const QString lower = artifactId.toLower();
    app.launchCmd = QStringLiteral("com.epicgames.launcher://apps/ns-") + lower + QStringLiteral("%3Aitem-") +
                    lower + QStringLiteral("%3A") + artifactId + QStringLiteral("?action=launch&silent=true");
    return app;
}

// The scan's records without the time they were made, which the test checks on its own.
QList<LocalApp> withoutTimes(QList<LocalApp> apps, qint64 notBefore) {
    // Each record must carry an add time no earlier than the scan's start; clearing it lets
    // records compare with epicApp's, which has none.
    for (LocalApp &app : apps) {
        EXPECT_TRUE(app.addTimeMillis && *app.addTimeMillis >= notBefore) << app.appId.toStdString();
        app.addTimeMillis.reset();
    }
    return apps;
}

// Five of the nine list entries give records: Twin (twice), Sandpiper, Escape and Later. The empty
// ItemId, the plain string, the missing manifest and the numeric AppVersion give none.
TEST(WindowsEpicGames, InstallationsWithTheirManifests) {
    test::TempPrefix prefix;
    const EpicFixture epic(prefix);
    const QString games = prefix.driveC() + QStringLiteral("/Program Files/Epic Games");
    // Kept to compare the written icon with the executable's own.
    const QString sandpiperExe =
        epic.addGame(QStringLiteral("Program Files/Epic Games/Sandpiper/Sandpiper.exe"), Qt::red);
    epic.addGame(QStringLiteral("Program Files/Epic Games/Twin A/Binaries/Win64/Twin.exe"), Qt::green);
    epic.addGame(QStringLiteral("Program Files/Epic Games/Twin B/Binaries/Win64/TWIN.EXE"), Qt::blue);
    // No colour means no icon in the executable, so Escape gets the generic icon and smallIcon
    // true.
    epic.addGame(QStringLiteral("Program Files/Epic Games/Escape/Escape.exe"));
    epic.addGame(QStringLiteral("Program Files/Epic Games/Empty Id/Game.exe"), Qt::red);
    epic.addGame(QStringLiteral("Program Files/Epic Games/Later/Later.exe"), Qt::red);

    // Listing order: a.item, b.item (not JSON), c.item, d.item, e.item, f.item, g.item.
    epic.writeManifest(
        QStringLiteral("a.item"),
        EpicFixture::manifest(QStringLiteral("Twin"), QStringLiteral("C:\\Program Files\\Epic Games\\Twin A"),
                              QStringLiteral("Binaries\\Win64\\Twin.exe"), QStringLiteral("Twin")));
    // Truncated JSON; the scan must skip it and take c.item for Sandpiper.
    test::writeFileAt(epic.manifestDir() + QStringLiteral("/b.item"), "{\"AppName\": \"Sandpiper\",");
    epic.writeManifest(QStringLiteral("c.item"),
                       EpicFixture::manifest(QStringLiteral("Sandpiper"),
                                             QStringLiteral("C:\\Program Files\\Epic Games\\Sandpiper"),
                                             QStringLiteral("Sandpiper.exe"), QStringLiteral("Sandpiper")));
    // A lower-case path with forward slashes and an upper-case executable name still matches Twin
    // B.
    epic.writeManifest(
        QStringLiteral("d.item"),
        EpicFixture::manifest(QStringLiteral("Twin"), QStringLiteral("c:/program files/epic games/twin b"),
                              QStringLiteral("Binaries/Win64/TWIN.EXE"), QStringLiteral("Twin: Second")));
    epic.writeManifest(QStringLiteral("e.item"),
                       EpicFixture::manifest(QStringLiteral("Escape"),
                                             QStringLiteral("C:\\Program Files\\Epic Games\\Escape"),
                                             QStringLiteral("Escape.exe"), QStringLiteral("..\\..\\x")));
    epic.writeManifest(QStringLiteral("f.item"),
                       EpicFixture::manifest(QStringLiteral("EmptyId"),
                                             QStringLiteral("C:\\Program Files\\Epic Games\\Empty Id"),
                                             QStringLiteral("Game.exe"), QStringLiteral("Empty Id")));
    epic.writeManifest(QStringLiteral("g.item"),
                       EpicFixture::manifest(QStringLiteral("Later"),
                                             QStringLiteral("C:\\Program Files\\Epic Games\\Later"),
                                             QStringLiteral("Later.exe"), QStringLiteral("Later")));
    // A folder whose name ends in .item, which must not be read as a manifest.
    QDir().mkpath(epic.manifestDir() + QStringLiteral("/folder.item"));

    QJsonObject emptyId = EpicFixture::installation(QStringLiteral("EmptyId"), QStringLiteral("EmptyId"));
    emptyId[QStringLiteral("ItemId")] = QString();
    QJsonObject numericVersion =
        EpicFixture::installation(QStringLiteral("Numeric"), QStringLiteral("Later"));
    // A number where text is expected; the record for it is dropped, and the later Later entry
    // still gets g.item.
    numericVersion[QStringLiteral("AppVersion")] = 7;
    // Records come out in list order, not manifest order.
    epic.writeInstallList({
        EpicFixture::installation(QStringLiteral("TwinOne"), QStringLiteral("Twin")),
        EpicFixture::installation(QStringLiteral("Sandpiper"), QStringLiteral("Sandpiper")),
        emptyId,
        QStringLiteral("not an installation"),
        EpicFixture::installation(QStringLiteral("TwinTwo"), QStringLiteral("Twin")),
        EpicFixture::installation(QStringLiteral("NoManifest"), QStringLiteral("Missing")),
        numericVersion,
        EpicFixture::installation(QStringLiteral("Escape"), QStringLiteral("Escape")),
        EpicFixture::installation(QStringLiteral("Later"), QStringLiteral("Later")),
    });

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QList<LocalApp> apps = withoutTimes(scanEpic(), before);
    const QList<LocalApp> expected{
        epicApp(QStringLiteral("TwinOne"), QStringLiteral("Twin"), games + QStringLiteral("/Twin A"),
                QStringLiteral("Twin.exe"), QStringLiteral("Twin.ico"), false),
        epicApp(QStringLiteral("Sandpiper"), QStringLiteral("Sandpiper"),
                games + QStringLiteral("/Sandpiper"), QStringLiteral("Sandpiper.exe"),
                QStringLiteral("Sandpiper.ico"), false),
        // The second installation of an app takes the next manifest; ".EXE" is no file name for peers.
        epicApp(QStringLiteral("TwinTwo"), QStringLiteral("Twin: Second"), games + QStringLiteral("/Twin B"),
                QString(), QStringLiteral("Twin_ Second.ico"), false),
        // A name that would climb out of the icon folder stays a file inside it.
        epicApp(QStringLiteral("Escape"), QStringLiteral("..\\..\\x"), games + QStringLiteral("/Escape"),
                QStringLiteral("Escape.exe"), QStringLiteral(".._.._x.ico"), true),
        epicApp(QStringLiteral("Later"), QStringLiteral("Later"), games + QStringLiteral("/Later"),
                QStringLiteral("Later.exe"), QStringLiteral("Later.ico"), false),
    };
    EXPECT_EQ(apps, expected);

    // The icon written is the executable's; one without an icon gets the associated program icon.
    EXPECT_EQ(test::readFileAt(epicIconPath(QStringLiteral("Sandpiper.ico"))),
              WindowsAPI::analyseExeIconWithIconType(sandpiperExe).first);
    EXPECT_FALSE(test::readFileAt(epicIconPath(QStringLiteral("Sandpiper.ico"))).isEmpty());
    EXPECT_EQ(decodeLauncherIcon(test::readFileAt(epicIconPath(QStringLiteral(".._.._x.ico")))).size(),
              QSize(kGenericProgramIconSize, kGenericProgramIconSize));
    // One icon file per record, five in all; the colon and the backslashes in the names became
    // underscores.
    EXPECT_EQ(QDir(WindowsUtils::getOwnDataDir(QStringLiteral("epic")))
                  .entryList(QDir::Files | QDir::Hidden)
                  .size(),
              5);
}

// Two installations of one app with one manifest: only the first in the list gets a record.
TEST(WindowsEpicGames, EachManifestServesOneInstallation) {
    test::TempPrefix prefix;
    const EpicFixture epic(prefix);
    epic.addGame(QStringLiteral("Games/Twin/Twin.exe"));
    epic.writeManifest(QStringLiteral("only.item"),
                       EpicFixture::manifest(QStringLiteral("Twin"), QStringLiteral("C:\\Games\\Twin"),
                                             QStringLiteral("Twin.exe"), QStringLiteral("Twin")));
    epic.writeInstallList({EpicFixture::installation(QStringLiteral("First"), QStringLiteral("Twin")),
                           EpicFixture::installation(QStringLiteral("Second"), QStringLiteral("Twin"))});

    const QList<LocalApp> apps = scanEpic();
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0].appId, QStringLiteral("First"));
}

// A manifest above the size limit is skipped even though it sorts first and names the same app.
TEST(WindowsEpicGames, FilesOverTheSizeLimitAreSkipped) {
    test::TempPrefix prefix;
    const EpicFixture epic(prefix);
    epic.addGame(QStringLiteral("Games/Kept/Kept.exe"));
    epic.addGame(QStringLiteral("Games/Huge/Huge.exe"));
    // A sparse manifest of 5 MiB sorts first and names the same app.
    QFile huge(epic.manifestDir() + QStringLiteral("/0.item"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(QJsonDocument(EpicFixture::manifest(QStringLiteral("Kept"), QStringLiteral("C:\\Games\\Huge"),
                                                   QStringLiteral("Huge.exe"), QStringLiteral("Huge")))
                   .toJson());
    // Grows the file to 5 MiB with trailing NUL bytes after the JSON.
    ASSERT_TRUE(huge.resize(5 * 1024 * 1024));
    huge.close();
    epic.writeManifest(QStringLiteral("1.item"),
                       EpicFixture::manifest(QStringLiteral("Kept"), QStringLiteral("C:\\Games\\Kept"),
                                             QStringLiteral("Kept.exe"), QStringLiteral("Kept")));
    epic.writeInstallList({EpicFixture::installation(QStringLiteral("Kept"), QStringLiteral("Kept"))});

    QList<LocalApp> apps = scanEpic();
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0].appName, QStringLiteral("Kept"));

    // An installation list over the limit gives no game.
    QFile list(epic.installListPath());
    ASSERT_TRUE(list.open(QIODevice::ReadWrite));
    // One byte over 4 MiB is enough to lose every game.
    ASSERT_TRUE(list.resize(4 * 1024 * 1024 + 1));
    list.close();
    EXPECT_TRUE(scanEpic().isEmpty());
}

// The launcher writes its manifests as "<id>.item"; other files in the folder (a backup, a
// copy, anything else) are not read, even when they name the installation's app first.
TEST(WindowsEpicGames, OnlyTheLaunchersManifestsAreRead) {
    // Three decoy files sort before the real manifest and name the same app.
    test::TempPrefix prefix;
    const EpicFixture epic(prefix);
    epic.addGame(QStringLiteral("Games/Real/Real.exe"));
    epic.addGame(QStringLiteral("Games/Decoy/Decoy.exe"));
    const QJsonObject decoy =
        EpicFixture::manifest(QStringLiteral("Solo"), QStringLiteral("C:\\Games\\Decoy"),
                              QStringLiteral("Decoy.exe"), QStringLiteral("Decoy"));
    for (const QString &name :
         {QStringLiteral("a.json"), QStringLiteral("b.item.bak"), QStringLiteral("c")}) {
        epic.writeManifest(name, decoy);
    }
    // An upper-case suffix still counts as the launcher's manifest, unlike the three decoys.
    epic.writeManifest(QStringLiteral("d.ITEM"),
                       EpicFixture::manifest(QStringLiteral("Solo"), QStringLiteral("C:\\Games\\Real"),
                                             QStringLiteral("Real.exe"), QStringLiteral("Real")));
    epic.writeInstallList({EpicFixture::installation(QStringLiteral("Solo"), QStringLiteral("Solo"))});

    const QList<LocalApp> apps = scanEpic();
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0].appName, QStringLiteral("Real"));
}

// Manifests that name other apps are read and let go: the scan holds the fields it uses, not
// the documents. Forty manifests of 1 MiB, each a long list of numbers (about 8 MiB once
// parsed), come before the one the installation needs.
TEST(WindowsEpicGames, ManifestsAreNotHeldWhileTheScanGoesOn) {
    test::TempPrefix prefix;
    const EpicFixture epic(prefix);
    epic.addGame(QStringLiteral("Games/Last/Last.exe"));
    // 1,000,000 bytes alternating '0' and ',', about 500,000 numbers; the closing "0]" ends the
    // array.
    QByteArray numbers(1000 * 1000, '0');
    for (qsizetype at = 1; at < numbers.size(); at += 2) {
        numbers[at] = ',';
    }
    for (int index = 0; index < 40; ++index) {
        // Two-digit names from 00 to 39, so all forty sort before zz.item.
        test::writeFileAt(epic.manifestDir() + QStringLiteral("/%1.item").arg(index, 2, 10, QLatin1Char('0')),
                          QStringLiteral("{\"AppName\": \"Other %1\", \"Numbers\": [").arg(index).toUtf8() +
                              numbers + "0]}");
    }
    epic.writeManifest(QStringLiteral("zz.item"),
                       EpicFixture::manifest(QStringLiteral("Last"), QStringLiteral("C:\\Games\\Last"),
                                             QStringLiteral("Last.exe"), QStringLiteral("Last")));
    epic.writeInstallList({EpicFixture::installation(QStringLiteral("Last"), QStringLiteral("Last"))});

    const test::PeakGrowth peak;
    const QList<LocalApp> apps = scanEpic();
    const std::size_t growth = peak.bytes();
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0].appName, QStringLiteral("Last"));
    // Checked only where peak growth can be measured; 64 MiB is well below forty parsed manifests
    // held at once.
    if (test::PeakGrowth::kMeasured) {
        EXPECT_LT(growth, std::size_t{64} << 20) << "the forty parsed manifests are held at once";
    }
}

TEST(WindowsEpicGames, NothingWithoutTheLauncherOrItsFiles) {
    test::TempPrefix prefix;
    // No fixture yet, so there is no launcher and no game.
    EXPECT_TRUE(scanEpic().isEmpty());

    const EpicFixture epic(prefix);
    epic.addGame(QStringLiteral("Games/Solo/Solo.exe"));
    epic.writeManifest(QStringLiteral("solo.item"),
                       EpicFixture::manifest(QStringLiteral("Solo"), QStringLiteral("C:\\Games\\Solo"),
                                             QStringLiteral("Solo.exe"), QStringLiteral("Solo")));
    // A manifest and a game folder are not enough on their own.
    EXPECT_TRUE(scanEpic().isEmpty()) << "no installation list";

    epic.writeInstallList({EpicFixture::installation(QStringLiteral("Solo"), QStringLiteral("Solo"))});
    EXPECT_EQ(scanEpic().size(), 1);

    // The launcher's executable named by the registry is gone: the launcher counts as removed.
    QFile::remove(
        prefix.driveC() +
        QStringLiteral(
            "/Program Files (x86)/Epic Games/Launcher/Portal/Binaries/Win64/EpicGamesLauncher.exe"));
    // The same files remain, but without the launcher's executable the scan returns nothing.
    EXPECT_TRUE(scanEpic().isEmpty());
}

} // namespace
} // namespace stelo
