/*
 * Tests the Windows Vortia scanner against a VortiaFixture that fakes game folders, executables
 * with coloured icons, registry keys and the roaming game list. A scan is expected to report the
 * Skiff registry games first, then the games of the roaming list, and to fall back to the built-in
 * list when the roaming list is missing, damaged, oversized or not a regular file. Executables are
 * told apart by the icon the scanner writes to its data dir, compared with the icon extracted from
 * the expected executable. Further tests pin game ids parsed from folder names, one game's failure
 * costing only that game with no registry key left open, and an empty result without the launcher.
 */
#include "local_apps/vortia_fixture.h"
#include "manager/local_apps/scanner/windows_vortia_games.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_utils.h"

#include "support/await.h"
#include "support/eventually.h"
#include "support/temp_prefix.h"
#include "support/test_fifo.h"

#include "win32/registry.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace stelo {
namespace {

using test::VortiaFixture;
using Values = VortiaFixture::Values;

// Suffix of the uninstaller file addGameFolder puts in a folder; the part before it is the game
// name, and a Skiff folder without such a file is expected to yield no game.
const QString kUninstaller = QStringLiteral("卸载.exe");

// Blocks until the singleton's asynchronous scan finishes and returns its games.
QList<LocalApp> scanVortia() {
    return test::await(WindowsVortiaGames::getInstance().scanLocalApps());
}

// Where the scanner is expected to write a game's icon: the data dir for "vortia", a slash, then
// the file name.
QString vortiaIconPath(const QString &fileName) {
    return WindowsUtils::getOwnDataDir(QStringLiteral("vortia")) + QLatin1Char('/') + fileName;
}

LocalApp vortiaApp(const QString &id, const QString &name, const QString &installPath,
                   const QString &exeBaseName) {
    LocalApp app(id, name, QString());
    app.platformType = 5;
    app.iconPath = vortiaIconPath(name + QStringLiteral(".ico"));
    app.smallIcon = false;
    app.installPath = installPath;
    app.exeBaseName = exeBaseName;
    app.select = true;
    app.launchCmd = QStringLiteral("vortia://action=StartFor&game_id=%1&auto_launch=1").arg(id);
    return app;
}

// Returns a pointer into apps to the first app with that name, or nullptr; the pointer is only
// valid while that list lives unchanged.
const LocalApp *findByName(const QList<LocalApp> &apps, const QString &name) {
    for (const LocalApp &app : apps) {
        if (app.appName == name) {
            return &app;
        }
    }
    return nullptr;
}

TEST(WindowsVortiaGames, SkiffAppsFirstThenTheGamesOfTheList) {
    test::TempPrefix prefix;
    const VortiaFixture vortia(prefix);
    const QString someGame = QStringLiteral("C:\\Program Files (x86)\\Vortia\\Games\\Some Game (1234)");
    // addGameFolder returns the folder path the scan is expected to report as installPath.
    const QString someGameFolder = vortia.addGameFolder(someGame, QStringLiteral("Some Game") + kUninstaller);
    const QString someGameExe = vortia.addExe(someGame + QStringLiteral("\\SomeGame.exe"), Qt::red);
    vortia.addKey(QStringLiteral("Skiff\\1234"),
                  {{QStringLiteral("InstallPath"), someGame},
                   {QStringLiteral("setup"), someGame + QStringLiteral("\\SomeGame.exe")}});
    const QString x64 = QStringLiteral("C:\\Vortia\\Wide Sky (77)");
    const QString x64Folder = vortia.addGameFolder(x64, QStringLiteral("Wide Sky") + kUninstaller);
    vortia.addExe(x64 + QStringLiteral("\\bin\\WideSky.exe"), Qt::green);
    // setup is empty, so setup_x64 is expected to name the executable.
    vortia.addKey(QStringLiteral("Skiff\\77"),
                  {{QStringLiteral("InstallPath"), x64},
                   {QStringLiteral("setup"), QString()},
                   {QStringLiteral("setup_x64"), x64 + QStringLiteral("\\bin\\WideSky.exe")}});
    // No id in the folder's name: the "(x86)" of a parent folder is not one.
    const QString noId = QStringLiteral("C:\\Program Files (x86)\\Vortia\\No Id");
    vortia.addGameFolder(noId, QStringLiteral("No Id") + kUninstaller);
    vortia.addExe(noId + QStringLiteral("\\NoId.exe"), Qt::blue);
    // The folder's last part has no "(id)", so this key is expected to give no game.
    vortia.addKey(QStringLiteral("Skiff\\0"),
                  {{QStringLiteral("InstallPath"), noId},
                   {QStringLiteral("setup"), noId + QStringLiteral("\\NoId.exe")}});
    // No uninstaller to name the game.
    const QString unnamed = QStringLiteral("C:\\Vortia\\Unnamed (55)");
    // No uninstaller file, hence no name, so this game is expected to be dropped.
    vortia.addGameFolder(unnamed, QString());
    vortia.addExe(unnamed + QStringLiteral("\\Unnamed.exe"), Qt::blue);
    vortia.addKey(QStringLiteral("Skiff\\55"),
                  {{QStringLiteral("InstallPath"), unnamed},
                   {QStringLiteral("setup"), unnamed + QStringLiteral("\\Unnamed.exe")}});
    // The executable the registry names is gone.
    const QString gone = QStringLiteral("C:\\Vortia\\Gone (66)");
    vortia.addGameFolder(gone, QStringLiteral("Gone") + kUninstaller);
    // The key names Gone.exe but no executable is added, so this game is expected to be dropped.
    vortia.addKey(QStringLiteral("Skiff\\66"),
                  {{QStringLiteral("InstallPath"), gone},
                   {QStringLiteral("setup"), gone + QStringLiteral("\\Gone.exe")}});

    // The list names the Skiff game too, and one game of its own.
    const QString ember = QStringLiteral("C:\\Games\\Ember Keep");
    const QString emberFolder = vortia.addGameFolder(ember, QString());
    vortia.addExe(ember + QStringLiteral("\\EmberKeep.exe"), Qt::yellow);
    vortia.addKey(QStringLiteral("Vortia Games\\Ember Keep"), {{QStringLiteral("InstallPath"), ember}});
    vortia.addKey(QStringLiteral("Vortia Games\\Some Game"), {{QStringLiteral("InstallPath"), someGame}});
    // Some Game repeats a Skiff game; Not Installed has no registry key; No Key has an empty key;
    // the first Ember Keep entry has an empty name; only the last entry is both new and complete.
    vortia.writeRoamingList(VortiaFixture::list({
        VortiaFixture::item(QStringLiteral("Vortia Games\\Some Game"), QStringLiteral("Some Game"),
                            QStringLiteral("1234"), QStringLiteral("SomeGame.exe"), true),
        VortiaFixture::item(QStringLiteral("Vortia Games\\Not Installed"), QStringLiteral("Not Installed"),
                            QStringLiteral("vt-1"), QStringLiteral("x.exe"), true),
        VortiaFixture::item(QString(), QStringLiteral("No Key"), QStringLiteral("vt-2"),
                            QStringLiteral("x.exe"), true),
        VortiaFixture::item(QStringLiteral("Vortia Games\\Ember Keep"), QString(), QStringLiteral("vt-3"),
                            QStringLiteral("EmberKeep.exe"), true),
        VortiaFixture::item(QStringLiteral("Vortia Games\\Ember Keep"), QStringLiteral("Ember Keep"),
                            QStringLiteral("vt-1007"), QStringLiteral("EmberKeep.exe"), true),
    }));

    const QList<LocalApp> apps = scanVortia();
    // Some Game appears twice with the same fields, once from Skiff and once from the list, so the
    // two passes are not merged; Ember Keep takes the id of its named entry, vt-1007.
    const QList<LocalApp> expected{
        vortiaApp(QStringLiteral("1234"), QStringLiteral("Some Game"), someGameFolder,
                  QStringLiteral("SomeGame.exe")),
        vortiaApp(QStringLiteral("77"), QStringLiteral("Wide Sky"), x64Folder, QStringLiteral("WideSky.exe")),
        vortiaApp(QStringLiteral("1234"), QStringLiteral("Some Game"), someGameFolder,
                  QStringLiteral("SomeGame.exe")),
        vortiaApp(QStringLiteral("vt-1007"), QStringLiteral("Ember Keep"), emberFolder,
                  QStringLiteral("EmberKeep.exe")),
    };
    EXPECT_EQ(apps, expected);
    // Both Some Game entries write the same icon file, and its bytes must be the icon of
    // SomeGame.exe.
    EXPECT_EQ(test::readFileAt(vortiaIconPath(QStringLiteral("Some Game.ico"))),
              WindowsAPI::analyseExeIconWithIconType(someGameExe).first);
}

// Which executable a list entry takes, told apart by their icons.
TEST(WindowsVortiaGames, CandidateExecutableOfAListEntry) {
    test::TempPrefix prefix;
    const VortiaFixture vortia(prefix);
    const QString folder = QStringLiteral("C:\\Games\\Table");
    vortia.addGameFolder(folder, QString());
    // The three executables carry red, green and blue icons, which is how each case's chosen file
    // is recognised.
    const QString signature = vortia.addExe(folder + QStringLiteral("\\game.exe"), Qt::red);
    const QString setup = vortia.addExe(folder + QStringLiteral("\\bin\\setup.exe"), Qt::green);
    const QString setup64 = vortia.addExe(folder + QStringLiteral("\\bin\\setup64.exe"), Qt::blue);
    const QString setupValue = folder + QStringLiteral("\\bin\\setup.exe");
    const QString setup64Value = folder + QStringLiteral("\\bin\\setup64.exe");
    const QString missingValue = folder + QStringLiteral("\\bin\\missing.exe");

    // useSignatures and fileSignatures go into the list item; regSetup and regLocation name the
    // registry values for setup and install path; values are the key's other values; expectedExe
    // is the executable whose icon should be written, or nullopt when the entry should give no
    // game.
    struct Case {
        const char *name;
        bool useSignatures;
        QString fileSignatures;
        QString regSetup;
        QString regLocation;
        Values values;
        std::optional<QString> expectedExe;
    };
    const QString location = QStringLiteral("InstallPath");
    // With signatures on, only the signature file counts unless the signature is empty, when setup
    // serves. With them off the order is setup, then setup_x64 when setup is absent, then the
    // signature; a setup value naming a missing file goes to the signature and skips setup_x64.
    const QList<Case> cases{
        {"signature first",
         true,
         QStringLiteral("game.exe"),
         {},
         {},
         {{QStringLiteral("setup"), setupValue}},
         signature},
        {"missing signature, no fallback",
         true,
         QStringLiteral("missing.exe"),
         {},
         {},
         {{QStringLiteral("setup"), setupValue}},
         std::nullopt},
        {"empty signature uses setup",
         true,
         QString(),
         {},
         {},
         {{QStringLiteral("setup"), setupValue}},
         setup},
        {"setup before setup_x64",
         false,
         QStringLiteral("game.exe"),
         {},
         {},
         {{QStringLiteral("setup"), setupValue}, {QStringLiteral("setup_x64"), setup64Value}},
         setup},
        {"setup_x64 when setup is empty",
         false,
         QStringLiteral("game.exe"),
         {},
         {},
         {{QStringLiteral("setup_x64"), setup64Value}},
         setup64},
        {"missing setup falls back to the signature",
         false,
         QStringLiteral("game.exe"),
         {},
         {},
         {{QStringLiteral("setup"), missingValue}, {QStringLiteral("setup_x64"), setup64Value}},
         signature},
        {"no setup values", false, QStringLiteral("game.exe"), {}, {}, {}, signature},
        {"nothing usable", false, QString(), {}, {}, {}, std::nullopt},
        {"own setup value name",
         false,
         QStringLiteral("game.exe"),
         QStringLiteral("launcher"),
         {},
         {{QStringLiteral("launcher"), setup64Value}, {QStringLiteral("setup"), setupValue}},
         setup64},
        {"own location value name",
         false,
         QStringLiteral("game.exe"),
         {},
         QStringLiteral("GameDir"),
         {},
         signature},
    };
    QJsonArray items;
    for (const Case &example : cases) {
        // Each case gets its own key and list item named after the case, so results are looked up
        // by that name.
        const QString key = QStringLiteral("Vortia Games\\") + QLatin1String(example.name);
        Values values = example.values;
        // The folder goes under the case's own location value name, or InstallPath when it has
        // none; those items then carry an empty reg_location, so empty is expected to mean
        // InstallPath.
        values.append({example.regLocation.isEmpty() ? location : example.regLocation, folder});
        vortia.addKey(key, values);
        QJsonObject item = VortiaFixture::item(key, QLatin1String(example.name), QStringLiteral("id"),
                                               example.fileSignatures, example.useSignatures);
        item[QStringLiteral("reg_setup")] = example.regSetup;
        item[QStringLiteral("reg_location")] = example.regLocation;
        items.append(item);
    }
    vortia.writeRoamingList(VortiaFixture::list(items));

    const QList<LocalApp> apps = scanVortia();
    for (const Case &example : cases) {
        SCOPED_TRACE(example.name);
        const LocalApp *app = findByName(apps, QLatin1String(example.name));
        // A game must exist exactly when an executable is expected.
        ASSERT_EQ(app != nullptr, example.expectedExe.has_value());
        if (app != nullptr) {
            EXPECT_EQ(test::readFileAt(*app->iconPath),
                      WindowsAPI::analyseExeIconWithIconType(*example.expectedExe).first);
            // The file name comes from the list's signature, whichever executable was taken.
            EXPECT_EQ(app->exeBaseName, example.fileSignatures);
        }
    }
}

// Ember Keep, the game the built-in list names, installed where its install key says.
void addEmberKeep(const VortiaFixture &vortia) {
    const QString ember = QStringLiteral("C:\\Games\\Ember Keep");
    vortia.addGameFolder(ember, QString());
    vortia.addExe(ember + QStringLiteral("\\EmberKeep.exe"), Qt::red);
    vortia.addKey(QStringLiteral("Vortia Games\\Ember Keep"), {{QStringLiteral("InstallPath"), ember}});
}

TEST(WindowsVortiaGames, DamagedRoamingListsGiveWayToTheBuiltInList) {
    test::TempPrefix prefix;
    const VortiaFixture vortia(prefix);
    // The built-in list names Ember Keep; the roaming lists name Harbor Kite.
    addEmberKeep(vortia);
    // Harbor Kite is fully installed, so only which list serves decides whether it appears.
    const QString kite = QStringLiteral("C:\\Games\\Harbor Kite");
    vortia.addGameFolder(kite, QString());
    vortia.addExe(kite + QStringLiteral("\\Kite.exe"), Qt::green);
    vortia.addKey(QStringLiteral("Vortia Games\\Harbor Kite"), {{QStringLiteral("InstallPath"), kite}});
    const QJsonObject kiteItem =
        VortiaFixture::item(QStringLiteral("Vortia Games\\Harbor Kite"), QStringLiteral("Harbor Kite"),
                            QStringLiteral("vt-9"), QStringLiteral("Kite.exe"), true);
    // use_signatures as a string instead of a boolean.
    QJsonObject wrongType = kiteItem;
    wrongType[QStringLiteral("use_signatures")] = QStringLiteral("true");
    // Without reg_uninstall the item, and with it the list, is expected to be rejected.
    QJsonObject missingKey = kiteItem;
    missingKey.remove(QStringLiteral("reg_uninstall"));
    // A valid list followed by 4 MiB (4,194,304 bytes) of spaces is still valid JSON, so only its
    // size can reject it.
    QByteArray oversized = VortiaFixture::list({kiteItem});
    oversized.append(QByteArray(4 * 1024 * 1024, ' '));

    struct Case {
        const char *name;
        std::optional<QByteArray> roaming;
        QString found;
    };
    // One bad item rejects the whole roaming list even beside a valid item, and an empty data
    // array counts as unusable too.
    const QList<Case> cases{
        {"valid", VortiaFixture::list({kiteItem}), QStringLiteral("Harbor Kite")},
        {"missing", std::nullopt, QStringLiteral("Ember Keep")},
        {"empty data", VortiaFixture::list({}), QStringLiteral("Ember Keep")},
        {"no data", QByteArray(R"({"data_version": 1, "update_time": "x"})"), QStringLiteral("Ember Keep")},
        {"item of the wrong type", VortiaFixture::list({kiteItem, wrongType}), QStringLiteral("Ember Keep")},
        {"item without a key", VortiaFixture::list({missingKey, kiteItem}), QStringLiteral("Ember Keep")},
        {"version is text", QByteArray(R"({"data_version": "1", "update_time": "x", "data": []})"),
         QStringLiteral("Ember Keep")},
        {"not JSON", QByteArray("{\"data\": ["), QStringLiteral("Ember Keep")},
        {"empty file", QByteArray(), QStringLiteral("Ember Keep")},
        {"over the size limit", oversized, QStringLiteral("Ember Keep")},
    };
    for (const Case &example : cases) {
        SCOPED_TRACE(example.name);
        // Removed each round so a file from the previous case never carries over; the "missing"
        // case then writes nothing.
        QFile::remove(WindowsVortiaGames::roamingGameListPath());
        if (example.roaming) {
            vortia.writeRoamingList(*example.roaming);
        }
        const QList<LocalApp> apps = scanVortia();
        // Exactly one game, from whichever list served; Ember Keep's key always exists, so the
        // built-in list always finds it.
        ASSERT_EQ(apps.size(), 1);
        EXPECT_EQ(apps[0].appName, example.found);
    }
}

// The scan's games when it ends within the test's bound; nothing when it does not. A scan that
// waits on the FIFO is then let go through it, and awaited, before the test goes on.
std::optional<QList<LocalApp>> scanVortiaWithin(const test::TestFifo &fifo) {
    // The result lives behind a shared_ptr held by both the coroutine and this function, so the
    // task writes into storage that stays alive whichever side ends first.
    auto scanned = std::make_shared<std::optional<QList<LocalApp>>>();
    auto scan = [](std::shared_ptr<std::optional<QList<LocalApp>>> into) -> QCoro::Task<> {
        into->emplace(co_await WindowsVortiaGames::getInstance().scanLocalApps());
    };
    // The task object is held in running until this function returns.
    auto running = scan(scanned);
    // Whether the scan ended before the FIFO was released, which is the measure of whether it
    // waited on it.
    const bool ended = test::eventually([&] { return scanned->has_value(); });
    // Releasing unblocks a scan stuck on the FIFO; the second wait lets it finish, so no scan is
    // still running when the fixture and prefix go away.
    fifo.release();
    EXPECT_TRUE(test::eventually([&] { return scanned->has_value(); }));
    // A scan that finished only after the release reports nullopt.
    return ended ? *scanned : std::nullopt;
}

// A roaming list that is a FIFO is no list: the scan neither waits on it nor stops, and the
// built-in list serves.
TEST(WindowsVortiaGames, ARoamingListThatIsNoFileGivesWayToTheBuiltInList) {
    test::TempPrefix prefix;
    const VortiaFixture vortia(prefix);
    addEmberKeep(vortia);
    // The list's parent folder must exist before the FIFO can be made there.
    QDir().mkpath(QFileInfo(WindowsVortiaGames::roamingGameListPath()).path());
    const test::TestFifo fifo(WindowsVortiaGames::roamingGameListPath());
    ASSERT_TRUE(fifo.made());

    const std::optional<QList<LocalApp>> apps = scanVortiaWithin(fifo);
    ASSERT_TRUE(apps) << "the scan waits on the roaming list";
    ASSERT_EQ(apps->size(), 1);
    EXPECT_EQ(apps->at(0).appName, QStringLiteral("Ember Keep"));
}

TEST(WindowsVortiaGames, GameIdFromTheLastPartOfTheFolder) {
    // The id is the number in the first parentheses of the last path part, with either separator:
    // "Twice (12) (34)" gives "12"; "(x86)" in a parent folder is ignored; empty parentheses or an
    // empty path give an empty id.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("C:\\Games\\Some Game (1234)"), QStringLiteral("1234")},
        {QStringLiteral("c:/program files (x86)/vortia/Some Game (1234)"), QStringLiteral("1234")},
        {QStringLiteral("C:\\Program Files (x86)\\Vortia\\Some Game"), QString()},
        {QStringLiteral("C:/Program Files (x86)/Vortia/Some Game"), QString()},
        {QStringLiteral("C:\\Games\\Twice (12) (34)"), QStringLiteral("12")},
        {QStringLiteral("C:\\Games\\Empty ()"), QString()},
        {QString(), QString()},
    };
    for (const auto &[folder, id] : cases) {
        EXPECT_EQ(WindowsVortiaGames::_getSkiffGameId(folder), id) << folder.toStdString();
    }
}

TEST(WindowsVortiaGames, AGameWhoseIconCannotBeWrittenCostsOnlyItselfAndNoKeyStaysOpen) {
    test::TempPrefix prefix;
    const VortiaFixture vortia(prefix);
    for (const QString &name : {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}) {
        // arg(name.size()) gives 5, 4 and 5, e.g. "C:\Vortia\Alpha (5)"; Alpha and Gamma share id
        // 5 in different folders.
        const QString folder = QStringLiteral("C:\\Vortia\\%1 (%2)").arg(name).arg(name.size());
        vortia.addGameFolder(folder, name + kUninstaller);
        vortia.addExe(folder + QStringLiteral("\\game.exe"), Qt::red);
        // Skiff keys are named after the game rather than its id.
        vortia.addKey(QStringLiteral("Skiff\\") + name,
                      {{QStringLiteral("InstallPath"), folder},
                       {QStringLiteral("setup"), folder + QStringLiteral("\\game.exe")}});
        vortia.addKey(QStringLiteral("Vortia Games\\") + name, {{QStringLiteral("InstallPath"), folder}});
    }
    vortia.writeRoamingList(VortiaFixture::list({
        VortiaFixture::item(QStringLiteral("Vortia Games\\Alpha"), QStringLiteral("Alpha"),
                            QStringLiteral("a"), QStringLiteral("game.exe"), true),
        VortiaFixture::item(QStringLiteral("Vortia Games\\Beta"), QStringLiteral("Beta"), QStringLiteral("b"),
                            QStringLiteral("game.exe"), true),
        VortiaFixture::item(QStringLiteral("Vortia Games\\Gamma"), QStringLiteral("Gamma"),
                            QStringLiteral("c"), QStringLiteral("game.exe"), true),
    }));
    // A folder where Beta's icon file should go.
    QDir().mkpath(vortiaIconPath(QStringLiteral("Beta.ico")));

    // Equal key-handle counts before and after mean every key the scan opened was closed, Beta's
    // failing path included.
    const std::size_t openBefore = win32::regOpenKeyCount();
    const QList<LocalApp> apps = scanVortia();
    EXPECT_EQ(win32::regOpenKeyCount(), openBefore);
    QStringList names;
    for (const LocalApp &app : apps) {
        names << app.appName;
    }
    // Beta is missing from both passes; Alpha and Gamma appear once from Skiff and once from the
    // list.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma"), QStringLiteral("Alpha"),
                                  QStringLiteral("Gamma")}));
}

TEST(WindowsVortiaGames, NothingWithoutTheLauncher) {
    test::TempPrefix prefix;
    // No VortiaFixture here: only the game's files and its Skiff key exist.
    const QString folder = QStringLiteral("C:\\Vortia\\Some Game (1234)");
    // Files under drive_c sit at the C:\Vortia path that the key names.
    prefix.writeFile(QStringLiteral("drive_c/Vortia/Some Game (1234)/Some Game") + kUninstaller, "MZ");
    prefix.writeFile(QStringLiteral("drive_c/Vortia/Some Game (1234)/game.exe"), "MZ");
    // registryString quotes the values for the registry text, in which the key path's backslashes
    // are doubled as well.
    prefix.addUserRegistryKeys(
        QStringLiteral("[Software\\\\Skiff\\\\1234] 1700000000\n\"InstallPath\"=%1\n\"setup\"=%2\n")
            .arg(test::registryString(folder), test::registryString(folder + QStringLiteral("\\game.exe"))));
    // Despite a complete Skiff game, the scan is expected to find nothing without the launcher.
    EXPECT_TRUE(scanVortia().isEmpty());
}

} // namespace
} // namespace stelo
