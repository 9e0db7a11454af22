/*
 * Scans one prefix that holds a Steam, an Epic and a Vortia game with all four scanners in the
 * order the application uses. It then checks the rows stored in the database and that an identical
 * second scan writes nothing. The fixture's members depend on each other in order: the launcher
 * fixtures use the prefix, the database uses its directory, the client uses the fake backend's
 * origin, and the repository takes `services()`. That makes their declaration order binding.
 * `TearDown` waits for the unawaited picture refresh so it does not outlive the repository.
 */
#include "business/client_stack.h"
#include "business/fake_backend.h"
#include "local_apps/epic_fixture.h"
#include "local_apps/steam_fixture.h"
#include "local_apps/vortia_fixture.h"
#include "manager/database/database_manager.h"
#include "manager/local_apps/local_apps_repo.h"
#include "manager/local_apps/scanner/windows_default_games.h"
#include "manager/local_apps/scanner/windows_epic_games.h"
#include "manager/local_apps/scanner/windows_steam_games.h"
#include "manager/local_apps/scanner/windows_vortia_games.h"

#include "support/await.h"
#include "support/temp_prefix.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using test::EpicFixture;
using test::SteamFixture;
using test::VortiaFixture;

// One prefix with a game of each launcher, scanned by the application's four scanners in their order.
class LibraryAllLaunchersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::await(database.init()));
        ASSERT_TRUE(backend.listening());
        // The custom app info request is answered with success and empty data, so no server data
        // replaces what the scan found.
        backend.replyJson(QStringLiteral("/api/cm/View/GetCustomAppInfoById"),
                          R"({"head":{},"body":{"ret":0,"data":{}}})");

        // The Steam library path is written with escaped backslashes, as the library file expects.
        steam.writeLibraryFolders(
            {SteamFixture::library(0, QStringLiteral("C:\\\\Program Files (x86)\\\\Steam"))});
        steam.writeManifest(steam.steamDir(), QStringLiteral("2310"),
                            SteamFixture::manifest(QStringLiteral("2310"), QStringLiteral("Glacier Run"),
                                                   QStringLiteral("Glacier Run")),
                            QStringLiteral("Glacier Run"));

        epic.addGame(QStringLiteral("Program Files/Epic Games/Sandpiper/Sandpiper.exe"), Qt::red);
        epic.writeManifest(QStringLiteral("sandpiper.item"),
                           EpicFixture::manifest(QStringLiteral("Sandpiper"),
                                                 QStringLiteral("C:\\Program Files\\Epic Games\\Sandpiper"),
                                                 QStringLiteral("Sandpiper.exe"),
                                                 QStringLiteral("Sandpiper")));
        epic.writeInstallList(
            {EpicFixture::installation(QStringLiteral("Sandpiper"), QStringLiteral("Sandpiper"))});

        // The Vortia game is described by a folder, an uninstaller inside it, an executable with
        // an icon and a registry key pointing at both.
        const QString someGame = QStringLiteral("C:\\Program Files (x86)\\Vortia\\Games\\Some Game (1234)");
        vortia.addGameFolder(someGame, QStringLiteral("Some Game卸载.exe"));
        vortia.addExe(someGame + QStringLiteral("\\SomeGame.exe"), Qt::green);
        vortia.addKey(QStringLiteral("Skiff\\1234"),
                      {{QStringLiteral("InstallPath"), someGame},
                       {QStringLiteral("setup"), someGame + QStringLiteral("\\SomeGame.exe")}});
    }

    void TearDown() override {
        // The picture refresh runs unawaited; it must end before the library goes.
        if (refreshes.isEmpty()) {
            refreshes.wait(5000);
        }
    }

    LocalAppsServices services() {
        LocalAppsServices services;
        services.awaitedManagers = {&database};
        // The database is handed out through a lambda capturing `this`, so `database` must exist
        // before `repo` is built from these services.
        services.database = [this]() -> LocalDatabase & {
            return database.database();
        };
        // The scanners run in this list order, and the stored rows follow it.
        services.scanners = {{&WindowsDefaultGames::getInstance(), QStringLiteral("local default "), false},
                             {&WindowsSteamGames::getInstance(), QStringLiteral("local steam "), true},
                             {&WindowsEpicGames::getInstance(), QStringLiteral("local epic "), false},
                             {&WindowsVortiaGames::getInstance(), QStringLiteral("local vortia "), false}};
        services.configImages.businessApi = [this]() -> BusinessApi & {
            return client.api;
        };
        services.configImages.isProductEnv = [] {
            return false;
        };
        return services;
    }

    QList<LocalApp> storedValues() {
        QList<LocalApp> values;
        // Each row is copied by value, so comparisons do not depend on the stored pointers.
        for (const LocalAppPtr &row : test::await(database.database().localApps().readAll())) {
            values << *row;
        }
        return values;
    }

    test::TempPrefix prefix;
    SteamFixture steam{prefix};
    EpicFixture epic{prefix};
    VortiaFixture vortia{prefix};
    QTemporaryDir databaseDir;
    DatabaseManager database{databaseDir.path()};
    test::FakeBackend backend;
    test::ClientStack client{backend.origin() + QStringLiteral("/api")};
    // Built after `database`, `backend` and `client`, on which `services()` depends.
    LocalAppsRepo repo{services()};
    // The spy needs `repo`'s image helper, so it is declared after `repo`.
    QSignalSpy refreshes{&repo.configImageHelper(), &WindowsGameConfigImageHelper::loadFinished};
};

TEST_F(LibraryAllLaunchersTest, StoresTheGamesOfEveryLauncherInScanOrderAndAnIdenticalRescanWritesNothing) {
    // The first scan writes rows, so `loadingAll` returns true.
    EXPECT_TRUE(test::await(repo.loadingAll()));
    ASSERT_TRUE(refreshes.wait(5000));

    const QList<LocalApp> rows = storedValues();
    QStringList summary;
    for (const LocalApp &row : rows) {
        // Each row is summarised as platform type, app id and launch command. A missing command
        // prints empty.
        summary << QStringLiteral("%1 %2 %3")
                       .arg(row.platformType)
                       .arg(row.appId, row.launchCmd.value_or(QString()));
        // The Steam row, platform type 3, is not checked for an icon file. The others must point
        // at an existing file.
        if (row.platformType != 3) {
            EXPECT_TRUE(row.iconPath && QFileInfo(*row.iconPath).isFile()) << row.appId.toStdString();
        }
    }
    // The default scanner contributes no row here. The Epic URI joins namespace, item and artifact
    // with encoded colons.
    EXPECT_EQ(
        summary,
        (QStringList{QStringLiteral("3 2310 steam://rungameid/2310"),
                     QStringLiteral("4 Sandpiper com.epicgames.launcher://apps/"
                                    "ns-sandpiper%3Aitem-sandpiper%3ASandpiper?action=launch&silent=true"),
                     QStringLiteral("5 1234 vortia://action=StartFor&game_id=1234&auto_launch=1")}));

    // Any write would replace the rows under new ids.
    QSignalSpy selected(&repo, &LocalAppsRepo::selectedAppsChanged);
    // The second scan of unchanged files returns false.
    EXPECT_FALSE(test::await(repo.loadingAll()));
    EXPECT_EQ(storedValues(), rows);
    EXPECT_EQ(selected.size(), 0);
}

} // namespace
} // namespace stelo
