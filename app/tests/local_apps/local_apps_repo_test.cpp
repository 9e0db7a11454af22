/*
 * Drives LocalAppsRepo end to end against a real database in a temporary folder, a fake backend
 * that answers the picture lookup, a Steam install that SteamFixture builds on disk, and a
 * ListScanner that stands in for the other launchers. Each test stores rows or edits the scanned
 * files, runs the repo, then checks the stored rows, the published lists and the backend's
 * requests. A run that reports a change starts a picture refresh that is not awaited. The fixture
 * therefore counts the loadFinished signals it expects and waits for them, both inside a test and
 * again at tear-down.
 */
#include "business/client_stack.h"
#include "business/fake_backend.h"
#include "dimension/dimension.h"
#include "local_apps/steam_fixture.h"
#include "manager/database/database_manager.h"
#include "manager/local_apps/local_apps_repo.h"
#include "manager/local_apps/scanner/windows_steam_games.h"

#include "support/await.h"
#include "support/temp_prefix.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace stelo {
namespace {

using test::SteamFixture;

// A scanner that hands out a set list, after an optional pause, and counts its scans.
class ListScanner : public WindowsAppsInterface {
public:
    // Counts the call before pausing, so a second call made during the pause shows in scans at
    // once; the list is copied after the pause, so edits made meanwhile are returned.
    QCoro::Task<QList<LocalApp>> scanLocalApps() override {
        ++scans;
        if (pause.count() > 0) {
            co_await QCoro::sleepFor(pause);
        }
        co_return QList<LocalApp>(apps);
    }

    // The records every scan returns; tests set them before a run and trim them between runs to
    // make the next scan differ.
    QList<LocalApp> apps;
    // Zero skips the sleep; a positive pause keeps a run open long enough for a second call to
    // overlap it.
    std::chrono::milliseconds pause{0};
    int scans = 0;
};

LocalApp launcherApp(qint64 platformType, const QString &appId) {
    LocalApp app(appId, QStringLiteral("Game ") + appId, QString());
    app.platformType = platformType;
    app.select = true;
    app.launchCmd = QStringLiteral("launcher://") + appId;
    return app;
}

// Keeps the list's order, so comparing results also checks ordering.
QStringList appIds(const LocalAppList &apps) {
    QStringList ids;
    for (const LocalAppPtr &app : apps) {
        ids << app->appId;
    }
    return ids;
}

class LocalAppsRepoTest : public ::testing::Test {
protected:
    // Every plain run scans the same two Steam games, 570 and 300, from one library at the default
    // Steam folder, and the repo test expects them as platform type 3; the database and the
    // backend must be up before any test uses them.
    void SetUp() override {
        Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
        ASSERT_TRUE(test::await(database.init()));
        ASSERT_TRUE(backend.listening());
        steam.writeLibraryFolders(
            {SteamFixture::library(0, QStringLiteral("C:\\\\Program Files (x86)\\\\Steam"))});
        addSteamGame(QStringLiteral("570"), QStringLiteral("Dota 2"));
        addSteamGame(QStringLiteral("300"), QStringLiteral("Quiet Harbor"));
        // Until a test says otherwise the backend knows no pictures.
        replyPictures(R"({})");
    }

    // Waits at most five seconds, and only when fewer signals arrived than the test asked for.
    void TearDown() override {
        // The picture refresh runs unawaited; it must end before the library goes.
        if (refreshes.size() < expectedRefreshes) {
            refreshes.wait(5000);
        }
    }

    // The install folder is named after the game, so each manifest gets steamapps/common/<name> on
    // disk.
    void addSteamGame(const QString &appId, const QString &name) const {
        steam.writeManifest(steam.steamDir(), appId, SteamFixture::manifest(appId, name, name), name);
    }

    // Wraps the data in a success envelope; replyPictures("{}") answers
    // {"head":{},"body":{"ret":0,"data":{}}}.
    void replyPictures(const QByteArray &data) {
        backend.replyJson(kPicturesPath, R"({"head":{},"body":{"ret":0,"data":)" + data + "}}");
    }

    // The Steam scanner is listed with true and the ListScanner with false. The Business API
    // getter throws while backendReady is false, which is how one test makes the picture refresh
    // fail.
    LocalAppsServices services() {
        LocalAppsServices services;
        services.awaitedManagers = {&database};
        services.database = [this]() -> LocalDatabase & {
            return database.database();
        };
        services.scanners = {{&WindowsSteamGames::getInstance(), QStringLiteral("local steam "), true},
                             {&others, QStringLiteral("local other "), false}};
        services.configImages.businessApi = [this]() -> BusinessApi & {
            if (!backendReady) {
                throw std::logic_error("Business.api read before the start-up set it");
            }
            return client.api;
        };
        services.configImages.isProductEnv = [] {
            return false;
        };
        return services;
    }

    // Waits for the picture refresh that a changed run started without awaiting it.
    void awaitRefresh() {
        // Raised before the comparison, so a signal that already arrived satisfies the wait; a
        // wait that times out fails the test.
        ++expectedRefreshes;
        if (refreshes.size() < expectedRefreshes) {
            EXPECT_TRUE(refreshes.wait(5000));
        }
    }

    // A run, with its picture refresh finished when it changed something.
    bool runAndRefresh() {
        // Only a run that reports a change starts a refresh, so only then is one awaited.
        const bool changed = test::await(repo.loadingAll());
        if (changed) {
            awaitRefresh();
        }
        return changed;
    }

    QList<LocalAppPtr> storedRows() { return test::await(database.database().localApps().readAll()); }

    // Copies the values, so later writes seen through shared pointers cannot alter what a test
    // compares.
    QList<LocalApp> storedValues() {
        QList<LocalApp> values;
        for (const LocalAppPtr &row : storedRows()) {
            values << *row;
        }
        return values;
    }

    // Returns the first row with that id, or null when none is stored.
    LocalAppPtr storedRow(const QString &appId) {
        for (const LocalAppPtr &row : storedRows()) {
            if (row->appId == appId) {
                return row;
            }
        }
        return nullptr;
    }

    // Takes the list by value, so moving each row into its pointer leaves the caller's rows
    // untouched.
    void store(QList<LocalApp> rows) {
        QList<LocalAppPtr> records;
        for (LocalApp &row : rows) {
            records << std::make_shared<LocalApp>(std::move(row));
        }
        test::await(database.database().localApps().putAll(records));
    }

    // The path the picture refresh posts to; each test's reply for it is set on this path.
    static inline const QString kPicturesPath = QStringLiteral("/api/cm/View/GetCustomAppInfoById");

    test::TempPrefix prefix;
    SteamFixture steam{prefix};
    QTemporaryDir databaseDir;
    // Built after databaseDir, whose path it needs; member order is construction order throughout
    // this fixture.
    DatabaseManager database{databaseDir.path()};
    test::FakeBackend backend;
    // Needs backend's origin, so it is declared after backend.
    test::ClientStack client{backend.origin() + QStringLiteral("/api")};
    ListScanner others;
    bool backendReady = true;
    // Declared after everything its services reach, so it is built after them and destroyed before
    // them.
    LocalAppsRepo repo{services()};
    // The first signal argument is the load's success flag, which the failing-refresh test reads.
    QSignalSpy refreshes{&repo.configImageHelper(), &WindowsGameConfigImageHelper::loadFinished};
    int expectedRefreshes = 0;
};

// Checks the first run's stored rows, that an identical rescan writes nothing, and that any
// changed field makes the whole scan merge again.
TEST_F(LocalAppsRepoTest, FirstRunStoresTheScanAndAnIdenticalRescanWritesNothing) {
    // Taken before the run, so every addTimeMillis the run sets must be at least this value.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    EXPECT_TRUE(test::await(repo.init()));
    awaitRefresh();
    EXPECT_TRUE(repo.dataReady());

    const QList<LocalApp> rows = storedValues();
    ASSERT_EQ(rows.size(), 2);
    for (const LocalApp &row : rows) {
        EXPECT_EQ(row.select, true);
        EXPECT_EQ(row.newInstalled, true);
        ASSERT_TRUE(row.addTimeMillis);
        EXPECT_GE(*row.addTimeMillis, before);
        EXPECT_EQ(row.platformType, 3);
    }
    EXPECT_EQ(appIds(repo.allApps()), appIds(storedRows()));
    EXPECT_EQ(repo.selectedApps().size(), 2);
    EXPECT_EQ(repo.scannedApps().size(), 2);

    // Any merge would replace every row under a new id.
    QSignalSpy selected(&repo, &LocalAppsRepo::selectedAppsChanged);
    // Both rows are compared whole, ids included, so a rewrite under new ids would fail the next
    // line.
    EXPECT_FALSE(runAndRefresh());
    EXPECT_EQ(storedValues(), rows);
    EXPECT_EQ(selected.size(), 0);

    // One hashed field of one game differs: the whole scan is merged again.
    QDir().rename(steam.steamDir() + QStringLiteral("/steamapps/common/Dota 2"),
                  steam.steamDir() + QStringLiteral("/steamapps/common/Dota 2 Moved"));
    // No install folder is passed because the rename above already moved it; only the manifest's
    // installdir changes.
    steam.writeManifest(steam.steamDir(), QStringLiteral("570"),
                        SteamFixture::manifest(QStringLiteral("570"), QStringLiteral("Dota 2"),
                                               QStringLiteral("Dota 2 Moved")));
    EXPECT_TRUE(runAndRefresh());
    const QList<LocalApp> merged = storedValues();
    ASSERT_EQ(merged.size(), 2);
    // Relies on readAll returning rows in the same order on both reads.
    for (int i = 0; i < 2; ++i) {
        // Even the unchanged game 300 gets a new id, which shows the whole scan was merged.
        EXPECT_NE(merged[i].id, rows[i].id);
        EXPECT_EQ(merged[i].addTimeMillis, rows[i].addTimeMillis);
    }
    EXPECT_TRUE(storedRow(QStringLiteral("570"))->installPath->endsWith(QStringLiteral("/Dota 2 Moved")));
}

// A stored row carries the user's choices and older pictures; the scan should replace only its
// name.
TEST_F(LocalAppsRepoTest, MergeKeepsWhatTheUserAndEarlierRunsSet) {
    LocalApp dota(QStringLiteral("570"), QStringLiteral("Old name"), QString());
    dota.platformType = 3;
    dota.select = false;
    dota.addTimeMillis = 111;
    dota.newInstalled = false;
    dota.use3D = true;
    dota.configurationImageUri = QStringLiteral("stored tile");
    dota.configurationBackgroundUri = QStringLiteral("stored background");
    store({dota});
    // The backend fails: the stored pictures stay.
    backend.reply(kPicturesPath, test::CannedReply("oops", "text/plain",
                                                   QHttpServerResponse::StatusCode::InternalServerError));

    // Bounds the add time of the newly found game 300.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // The run counts as changed because the stored row differs from the scan, even though the
    // picture load then fails.
    EXPECT_TRUE(runAndRefresh());
    EXPECT_FALSE(repo.configImageHelper().lastLoadSuccess());

    const LocalAppPtr kept = storedRow(QStringLiteral("570"));
    EXPECT_EQ(kept->appName, QStringLiteral("Dota 2"));
    EXPECT_EQ(kept->select, false);
    EXPECT_EQ(kept->addTimeMillis, 111);
    EXPECT_EQ(kept->newInstalled, false);
    EXPECT_EQ(kept->use3D, true);
    EXPECT_EQ(kept->configurationImageUri, QStringLiteral("stored tile"));
    EXPECT_EQ(kept->configurationBackgroundUri, QStringLiteral("stored background"));

    const LocalAppPtr fresh = storedRow(QStringLiteral("300"));
    EXPECT_EQ(fresh->select, true);
    EXPECT_EQ(fresh->newInstalled, true);
    // A missing time becomes 0, so the comparison fails rather than passing silently.
    EXPECT_GE(fresh->addTimeMillis.value_or(0), before);
    EXPECT_FALSE(fresh->use3D);

    // Only selected rows are published as selected.
    EXPECT_EQ(appIds(repo.selectedApps()), QStringList{QStringLiteral("300")});
    // The lookup returns the very pointer held in the selected list, not a copy.
    EXPECT_EQ(repo.findSelectedAppById(QStringLiteral("300")), repo.selectedApps().first());
    EXPECT_EQ(repo.findSelectedAppById(QStringLiteral("570")), nullptr);
}

// Stored rows across several platform types; the expected survivors are the empty-id type-3 row,
// the type-1 row, E1 as scanned again, and the two Steam games.
TEST_F(LocalAppsRepoTest, MergeDeletesTheRowsOfLauncherGamesThatAreGone) {
    const auto row = [](qint64 platformType, const QString &appId) {
        LocalApp app(appId, QStringLiteral("Row ") + appId, QString());
        app.platformType = platformType;
        return app;
    };
    store({row(3, QStringLiteral("999")), row(4, QStringLiteral("epic-gone")), row(0, QStringLiteral("none")),
           row(-5, QStringLiteral("negative")), row(1, QStringLiteral("local")), row(3, QString()),
           row(2, QStringLiteral("two")), row(4, QStringLiteral("E1"))});
    // E1 is scanned, so its stored row is kept, while epic-gone of the same type is not.
    others.apps = {launcherApp(4, QStringLiteral("E1"))};

    EXPECT_TRUE(runAndRefresh());
    QStringList left = appIds(storedRows());
    left.sort();
    EXPECT_EQ(left, (QStringList{QString(), QStringLiteral("300"), QStringLiteral("570"),
                                 QStringLiteral("E1"), QStringLiteral("local")}));

    // A game removed from Steam goes at the next changed scan.
    QFile::remove(steam.steamDir() + QStringLiteral("/steamapps/appmanifest_300.acf"));
    // Removing the manifest changes the scan, so this run is a changed one and the merge drops
    // 300.
    EXPECT_TRUE(runAndRefresh());
    EXPECT_EQ(storedRow(QStringLiteral("300")), nullptr);
    EXPECT_NE(storedRow(QStringLiteral("570")), nullptr);
}

// Local games of type 1 keep their row only while the file named by launchCmd exists.
TEST_F(LocalAppsRepoTest, LocalGamesWhoseExecutableIsGoneAreRemovedBeforeTheScan) {
    const QString hostExe = prefix.writeFile(QStringLiteral("drive_c/Games/Kept/kept.exe"), "MZ");
    prefix.writeFile(QStringLiteral("drive_c/Games/Windows Path/Game.exe"), "MZ");
    const auto local = [](const QString &appId, std::optional<QString> launchCmd) {
        LocalApp app(appId, appId, QString());
        app.platformType = 1;
        app.select = true;
        app.launchCmd = std::move(launchCmd);
        return app;
    };
    // The "windows" command is a lower-case Windows path to a file written with other letter
    // cases, yet the test expects it to stay; the gone, empty and missing commands are expected to
    // be dropped.
    store({local(QStringLiteral("kept"), hostExe),
           local(QStringLiteral("windows"), QStringLiteral("c:\\games\\windows path\\game.exe")),
           local(QStringLiteral("gone"), prefix.driveC() + QStringLiteral("/Games/gone.exe")),
           local(QStringLiteral("empty"), QString()), local(QStringLiteral("none"), std::nullopt)});

    // The first run has no selected games loaded yet, so it removes nothing.
    EXPECT_TRUE(runAndRefresh());
    // Five stored rows plus the two Steam games; nothing is removed yet.
    EXPECT_EQ(storedRows().size(), 7);

    // The scan is unchanged, so this run returns false, yet it still drops the three rows whose
    // executable is missing.
    EXPECT_FALSE(runAndRefresh());
    QStringList left = appIds(storedRows());
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("300"), QStringLiteral("570"), QStringLiteral("kept"),
                                 QStringLiteral("windows")}));
    EXPECT_EQ(repo.allApps().size(), 4);
}

// E1 and V1 come from launcher types 4 and 5; N1 has type 0.
TEST_F(LocalAppsRepoTest, PictureRefreshStoresTheBackendsAddresses) {
    // The request below shows type 3 sent as "steam", 4 as "epic" and 5 as "vortia"; N1 is absent
    // from the ids.
    others.apps = {launcherApp(4, QStringLiteral("E1")), launcherApp(5, QStringLiteral("V1")),
                   launcherApp(0, QStringLiteral("N1"))};
    replyPictures(
        R"({"steam|570":{"tileUrl":"http://x/570-tile","backgroundUrl":"http://x/570-bg","coverUrl":"c"},)"
        R"("epic|E1":{"tileUrl":"http://x/e1-tile"},"|N1":{"tileUrl":"http://x/n1-tile"}})");

    EXPECT_TRUE(runAndRefresh());
    EXPECT_TRUE(repo.configImageHelper().lastLoadSuccess());
    EXPECT_GT(repo.configImageHelper().lastLoadTimestamp(), 0);
    // Exactly one request, so the refresh asks for all ids in one call.
    ASSERT_EQ(backend.requests().size(), 1);
    EXPECT_TRUE(backend.requests().first().body.contains(
        R"("body":{"ids":["steam|300","steam|570","epic|E1","vortia|V1"],"platform":"3d"})"))
        << backend.requests().first().body.toStdString();

    const LocalAppPtr dota = storedRow(QStringLiteral("570"));
    EXPECT_EQ(dota->configurationImageUri, QStringLiteral("http://x/570-tile"));
    EXPECT_EQ(dota->configurationBackgroundUri, QStringLiteral("http://x/570-bg"));
    EXPECT_EQ(storedRow(QStringLiteral("E1"))->configurationImageUri, QStringLiteral("http://x/e1-tile"));
    EXPECT_FALSE(storedRow(QStringLiteral("E1"))->configurationBackgroundUri);
    // Game 300 has no entry in the reply, so it gets no tile.
    EXPECT_FALSE(storedRow(QStringLiteral("300"))->configurationImageUri);
    // A record without a launcher looks up the empty platform word; its row goes with the merge.
    EXPECT_EQ(storedRow(QStringLiteral("N1")), nullptr);
    // Two Steam games plus E1 and V1.
    EXPECT_EQ(repo.allApps().size(), 4);

    // An empty answer clears the pictures of every scanned game.
    replyPictures(R"({})");
    // Dropping V1 makes the scan differ; an identical scan would report no change and start no
    // refresh.
    others.apps.removeLast();
    EXPECT_TRUE(runAndRefresh());
    EXPECT_TRUE(repo.configImageHelper().lastLoadSuccess());
    for (const LocalAppPtr &row : storedRows()) {
        EXPECT_FALSE(row->configurationImageUri) << row->appId.toStdString();
        EXPECT_FALSE(row->configurationBackgroundUri) << row->appId.toStdString();
    }

    // A business failure changes nothing that is stored.
    store({[&] {
        // Stores an edited copy of the current 570 row so that a kept tile can be told apart from
        // a cleared one.
        LocalApp row = *storedRow(QStringLiteral("570"));
        row.configurationImageUri = QStringLiteral("kept tile");
        return row;
    }()});
    // A non-zero ret is a business failure even with an HTTP success.
    backend.replyJson(kPicturesPath, R"({"head":{},"body":{"ret":7,"msg":"busy"}})");
    // Dropping E1 keeps this run a changed one, so a refresh happens.
    others.apps.removeLast();
    EXPECT_TRUE(runAndRefresh());
    EXPECT_FALSE(repo.configImageHelper().lastLoadSuccess());
    EXPECT_EQ(storedRow(QStringLiteral("570"))->configurationImageUri, QStringLiteral("kept tile"));
}

// With backendReady false the API getter throws inside the refresh; the failure is reported
// through the signal and the timestamp, and the scan is still stored.
TEST_F(LocalAppsRepoTest, PictureRefreshThatThrowsEndsAsAFailureAndTheScanIsStored) {
    backendReady = false;
    EXPECT_TRUE(runAndRefresh());
    EXPECT_FALSE(repo.configImageHelper().lastLoadSuccess());
    EXPECT_GT(repo.configImageHelper().lastLoadTimestamp(), 0);
    EXPECT_EQ(refreshes.last().first().toBool(), false);
    EXPECT_EQ(storedRows().size(), 2);
}

// A repo whose database getter always throws, with its own signal spy, beside the fixture's
// working repo.
TEST_F(LocalAppsRepoTest, DatabaseErrorsReachEveryCallerOfTheRun) {
    LocalAppsServices broken = services();
    broken.database = []() -> LocalDatabase & {
        throw std::logic_error("DatabaseManager.database is not initialised");
    };
    LocalAppsRepo library(broken);
    QSignalSpy brokenRefreshes(&library.configImageHelper(), &WindowsGameConfigImageHelper::loadFinished);
    // The pause keeps the first run open while the second call is made.
    others.pause = std::chrono::milliseconds(20);
    others.apps = {launcherApp(4, QStringLiteral("E1"))};

    auto first = library.loadingAll();
    auto second = library.loadingAll();
    // Both the run's starter and the caller that joined it receive the same logic_error.
    EXPECT_THROW(test::await(std::move(first)), std::logic_error);
    EXPECT_THROW(test::await(std::move(second)), std::logic_error);
    // The start-up logs the failure and still ends ready.
    others.apps.append(launcherApp(5, QStringLiteral("V1")));
    EXPECT_TRUE(test::await(library.init()));
    EXPECT_TRUE(library.dataReady());
    // Loops because one wait can return after only the first of the two signals.
    while (brokenRefreshes.size() < 2) {
        ASSERT_TRUE(brokenRefreshes.wait(5000));
    }
}

// A picture refresh given an older scan finishes successfully but writes no pictures.
TEST_F(LocalAppsRepoTest, ARefreshOfAnOlderScanStoresNothing) {
    EXPECT_TRUE(runAndRefresh());
    // The scan of games 570 and 300, taken before 730 is added.
    const LocalAppList older = repo.scannedApps();
    addSteamGame(QStringLiteral("730"), QStringLiteral("Added Later"));
    EXPECT_TRUE(runAndRefresh());
    replyPictures(R"({"steam|570":{"tileUrl":"http://x/570-tile"}})");

    // 570 is answered with a tile, yet the next checks show none was stored from this older scan.
    test::await(repo.configImageHelper().onLocalGameLoad(older));
    // This direct load also ends in a signal, so it is counted without waiting to keep TearDown's
    // comparison in step.
    ++expectedRefreshes;
    EXPECT_TRUE(repo.configImageHelper().lastLoadSuccess());
    EXPECT_NE(storedRow(QStringLiteral("730")), nullptr);
    EXPECT_FALSE(storedRow(QStringLiteral("570"))->configurationImageUri);
    // The stored rows still match the latest scan, so the next run reports no change.
    EXPECT_FALSE(runAndRefresh());
    EXPECT_EQ(repo.allApps().size(), 3);
}

// Two overlapping calls share one run.
TEST_F(LocalAppsRepoTest, OneRunAtATime) {
    others.pause = std::chrono::milliseconds(50);
    others.apps = {launcherApp(4, QStringLiteral("E1"))};
    auto first = repo.loadingAll();
    auto second = repo.loadingAll();
    // The second call is awaited first and still returns true, the result of the shared run.
    EXPECT_TRUE(test::await(std::move(second)));
    EXPECT_TRUE(test::await(std::move(first)));
    awaitRefresh();
    // A single scan served both calls.
    EXPECT_EQ(others.scans, 1);
    // Two Steam games plus E1.
    EXPECT_EQ(storedRows().size(), 3);

    // A later call runs again.
    EXPECT_FALSE(runAndRefresh());
    EXPECT_EQ(others.scans, 2);
}

// Without libraryfolders.vdf and with an empty ListScanner the scan finds nothing. That counts as
// no change: the published lists stay empty, the stored row is untouched and no refresh starts.
TEST_F(LocalAppsRepoTest, NoGameFoundCountsAsNoChange) {
    store({launcherApp(3, QStringLiteral("stored"))});
    QFile::remove(steam.steamDir() + QStringLiteral("/steamapps/libraryfolders.vdf"));
    EXPECT_FALSE(runAndRefresh());
    EXPECT_TRUE(repo.allApps().isEmpty());
    EXPECT_TRUE(repo.selectedApps().isEmpty());
    EXPECT_EQ(storedRows().size(), 1);
    EXPECT_EQ(refreshes.size(), 0);
}

// Each row's executable exists, so none is removed on load; only rows with select true are
// published as selected.
TEST_F(LocalAppsRepoTest, SelectedGamesNewestFirstAndUse3DCleared) {
    const auto local = [this](const QString &appId, std::optional<qint64> addTime,
                              std::optional<bool> select) {
        LocalApp app(appId, QStringLiteral("Game ") + appId, QString());
        app.platformType = 1;
        app.select = select;
        app.addTimeMillis = addTime;
        app.use3D = true;
        app.launchCmd = prefix.writeFile(QStringLiteral("drive_c/Games/%1.exe").arg(appId), "MZ");
        return app;
    };
    store({local(QStringLiteral("a"), std::nullopt, true), local(QStringLiteral("b"), 20, true),
           local(QStringLiteral("c"), 30, true), local(QStringLiteral("d"), 20, true),
           local(QStringLiteral("e"), 40, false), local(QStringLiteral("f"), 50, std::nullopt)});
    test::await(repo.loadFromDB());
    // Newest first: c (30), then b and d (both 20) in stored order, then a, which has no time,
    // last; e (false) and f (no value) are left out.
    EXPECT_EQ(appIds(repo.selectedApps()), (QStringList{QStringLiteral("c"), QStringLiteral("b"),
                                                        QStringLiteral("d"), QStringLiteral("a")}));
    EXPECT_EQ(repo.allApps().size(), 6);

    QSignalSpy selected(&repo, &LocalAppsRepo::selectedAppsChanged);
    QSignalSpy all(&repo, &LocalAppsRepo::allAppsChanged);
    const LocalAppPtr game = repo.findSelectedAppById(QStringLiteral("b"));
    ASSERT_NE(game, nullptr);
    // A copy is passed, yet the repo's own object, the stored row and allApps all change, and
    // neither list signal is sent.
    test::await(repo.setWindowsLocalGameUse3D(std::make_shared<LocalApp>(*game)));
    EXPECT_FALSE(storedRow(QStringLiteral("b"))->use3D);
    EXPECT_FALSE(game->use3D);
    EXPECT_FALSE(repo.allApps()[1]->use3D);
    // allApps keeps stored order, so index 1 is b and index 2 is c, which keeps use3D.
    EXPECT_EQ(repo.allApps()[2]->use3D, true);
    EXPECT_EQ(selected.size(), 0);
    EXPECT_EQ(all.size(), 0);
}

} // namespace
} // namespace stelo
