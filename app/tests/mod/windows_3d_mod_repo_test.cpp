/*
 * Runs Windows3DModRepo end to end on ModRepoFixture. The fake backend answers the address request
 * at backendPath and serves the list at listPath, while the database, preferences and library are
 * real. Tests start the repository with started() and then drive it through loadModList,
 * setGamePrefer3D, the progress calls and the automatic check. Results are read back from the
 * repository's views, the stored rows, the preferences and the requests the backend recorded. The
 * fixture's now field moves both clocks, and removals records every batch the repository sends to
 * the removal.
 */
#include "mod/mod_repo_fixture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using test::await;
using test::backendPath;
using test::currentList;
using test::listPath;
using test::steamGame;
using test::twoGames;

class ModRepoTest : public test::ModRepoFixture {};

// Every bad body below fails the load, and neither the listed games nor the stored update time
// change. Only a good load replaces the list, emits steloListChanged once and stamps
// modLastUpdate.
TEST_F(ModRepoTest, EachFailedLoadKeepsThePreviousListAndOnlySuccessStampsTheTime) {
    // Shortened so that the silent host case below ends quickly. It must be set before started(),
    // because services() reads it at that moment.
    listReceiveTimeout = std::chrono::milliseconds(300);
    Windows3DModRepo &mods = started();
    ASSERT_TRUE(mods.steloList());
    EXPECT_EQ(listedIds(), (QList<qint64>{101, 102}));
    // The start-up load stamps the fixture's now, because nowMs returns now plus a wall step of 0.
    EXPECT_EQ(preferences.getInt(SpKeys::modLastUpdate()), now);
    EXPECT_EQ(preferences.getString(SpKeys::lastModUrl(), {}), backend.origin() + listPath);

    struct Failure {
        const char *name;
        QByteArray body;
        QByteArray contentType;
        QHttpServerResponse::StatusCode status;
    };
    const QList<Failure> failures{
        {"update_time as text", R"({"update_time":"1","games":[]})", "application/json",
         QHttpServerResponse::StatusCode::Ok},
        {"404", "missing", "text/plain", QHttpServerResponse::StatusCode::NotFound},
        {"not JSON", "<html>", "text/html", QHttpServerResponse::StatusCode::Ok},
        {"not JSON although marked", "{oops", "application/json", QHttpServerResponse::StatusCode::Ok},
        {"a JSON array", "[1,2]", "application/json", QHttpServerResponse::StatusCode::Ok},
        {"an empty body", "", "application/json", QHttpServerResponse::StatusCode::Ok},
    };
    QSignalSpy replaced(&mods, &Windows3DModRepo::steloListChanged);
    for (const Failure &failure : failures) {
        SCOPED_TRACE(failure.name);
        // The clock moves before each failure, so an unchanged modLastUpdate proves that nothing
        // was stamped, not merely that the same time was written again.
        now += 1000;
        serveList(failure.body, failure.contentType, failure.status);
        EXPECT_EQ(await(mods.loadModList()), ModResultEnum::jsonLoadFailed);
        EXPECT_EQ(listedIds(), (QList<qint64>{101, 102}));
        EXPECT_EQ(preferences.getInt(SpKeys::modLastUpdate()), 1700000000000);
    }
    EXPECT_EQ(replaced.size(), 0);

    // A list host that never answers: the short receive time-out ends the load.
    test::SilentServer silent;
    // The new address is stored even though its load fails: lastModUrl follows the backend's
    // answer, not whether the list loaded.
    answerListAt(silent.origin() + listPath);
    EXPECT_EQ(await(mods.loadModList()), ModResultEnum::jsonLoadFailed);
    EXPECT_EQ(listedIds(), (QList<qint64>{101, 102}));
    EXPECT_EQ(preferences.getString(SpKeys::lastModUrl(), {}), silent.origin() + listPath);

    answerListAt(backend.origin() + listPath);
    // A list in another shape, with list and support_list, is still accepted. It becomes one game
    // whose id is at least 1000.
    serveList(
        R"({"update_time":"x","list":[{"mod_id":"m","version":"3","mod_url":"http://h/m.zip","mod_md5":"d",)"
        R"("support_list":[{"game_name":"RepoOlder","relative_path":"R","steam_id":"2310"}]}]})");
    now += 1000;
    EXPECT_EQ(await(mods.loadModList()), ModResultEnum::success);
    ASSERT_EQ(mods.steloList()->games.size(), 1);
    EXPECT_GE(mods.steloList()->games.first().id, 1000);
    EXPECT_EQ(preferences.getInt(SpKeys::modLastUpdate()), now);
    EXPECT_EQ(replaced.size(), 1);
}

// The start-up load stores the address and removes nothing. A later answer naming another address
// sends every stored row through a single removal call, and the rows are deleted only if the
// removal reports no failure.
TEST_F(ModRepoTest, AChangedAddressRemovesEveryStoredModOnceAndOnlyAllTogether) {
    storeRow(steamGame(101, "2310"));
    storeRow(steamGame(102, "4420"));
    // First run: nothing stored, nothing removed.
    Windows3DModRepo &mods = started();
    EXPECT_TRUE(removals.isEmpty());
    EXPECT_EQ(mods.supportGamesInDb().size(), 2);

    // The same address again: nothing removed.
    await(mods.loadModList());
    EXPECT_TRUE(removals.isEmpty());

    // A new address: both rows go through the removal once; one failure keeps both rows.
    const QString movedPath = QStringLiteral("/storage/moved.json");
    backend.replyJson(movedPath, twoGames);
    answerListAt(backend.origin() + movedPath);
    // The removal of game 102 reports a failure, so neither row is deleted, although the removal
    // of 101 succeeded.
    failingGames = {102};
    await(mods.loadModList());
    ASSERT_EQ(removals.size(), 1);
    EXPECT_EQ(removals.first().size(), 2);
    EXPECT_EQ(storedGameIds(), (QList<qint64>{101, 102}));

    // Going back to the first address is another change, so a second removal call runs and, with
    // no failures, empties the table.
    answerListAt(backend.origin() + listPath);
    failingGames.clear();
    await(mods.loadModList());
    ASSERT_EQ(removals.size(), 2);
    EXPECT_TRUE(storedGameIds().isEmpty());
    EXPECT_TRUE(mods.supportGamesInDb().isEmpty());
}

// Each answer below gives no usable address: an empty url, a file URL, no url info, or an error in
// the head. The load still succeeds on the stored address, and no stored mod is removed.
TEST_F(ModRepoTest, AnAnswerWithoutAUsableAddressKeepsTheStoredOneAndDeletesNothing) {
    storeRow(steamGame(101, "2310"));
    Windows3DModRepo &mods = started();
    const QString stored = preferences.getString(SpKeys::lastModUrl(), {});
    for (const QByteArray &answer :
         {QByteArray(R"({"head":{"ret":0},"body":{"ret":0,"game_file_url_info":{"url":""}}})"),
          QByteArray(
              R"({"head":{"ret":0},"body":{"ret":0,"game_file_url_info":{"url":"file:///etc/passwd"}}})"),
          QByteArray(R"({"head":{"ret":0},"body":{"ret":0}})"), QByteArray(R"({"head":{"ret":5}})")}) {
        SCOPED_TRACE(answer.toStdString());
        backend.replyJson(backendPath, answer);
        EXPECT_EQ(await(mods.loadModList()), ModResultEnum::success);
        // Both the environment and the preferences keep the address stored at start-up.
        EXPECT_EQ(environment->modJsonUrl(), stored);
        EXPECT_EQ(preferences.getString(SpKeys::lastModUrl(), {}), stored);
    }
    EXPECT_TRUE(removals.isEmpty());
    EXPECT_EQ(storedGameIds(), QList<qint64>{101});
}

// Row 999 is not in the served list, so the start-up pass removes it alone. Row 101 is listed and
// stays.
TEST_F(ModRepoTest, AStoredGameThatLeftTheListIsRemovedAtStartUp) {
    storeRow(steamGame(101, "2310"));
    storeRow(steamGame(999, "9"));
    started();
    ASSERT_EQ(removals.size(), 1);
    ASSERT_EQ(removals.first().size(), 1);
    EXPECT_EQ(removals.first().first()->gameId, 999);
    EXPECT_EQ(storedGameIds(), QList<qint64>{101});
}

TEST_F(ModRepoTest, ViewsFollowTheLibraryTheRowsAndTheOperationsInProgress) {
    storeRow(steamGame(101, "2310", 1));
    selectApp(5, QStringLiteral("2310")); // a Vortia game with the Steam game's id
    Windows3DModRepo &mods = started();
    // The type 5 app does not match the Steam entry, so game 101 reads as not installed and the
    // app is listed as not supported.
    EXPECT_EQ(supportGame(101).modState, SteloState::appNotInstall);
    ASSERT_EQ(mods.notSupportGames().size(), 1);
    EXPECT_EQ(mods.notSupportGames().first().platform, GamePlatformType::vortia);
    EXPECT_TRUE(mods.installed3DGames().isEmpty());

    QSignalSpy recomputed(&mods, &Windows3DModRepo::allSupportGamesChanged);
    // Selecting a type 3 app with the same id recomputes the views. The row's mod version 1 is
    // below the list's 2, so the game reads as steloNeedUpdate.
    selectApp(3, QStringLiteral("2310"));
    EXPECT_GE(recomputed.size(), 1);
    EXPECT_EQ(supportGame(101).modState, SteloState::steloNeedUpdate);
    EXPECT_EQ(supportGame(101).appId, QStringLiteral("2310"));
    EXPECT_EQ(mods.installed3DGames().size(), 1);
    // The library keeps one game per id: the Steam game took the Vortia game's place.
    EXPECT_TRUE(mods.notSupportGames().isEmpty());

    const SteloGameBean entry = mods.steloList()->games.first();
    // Progress overrides the stored state; removing it restores steloNeedUpdate.
    mods.addProgress(ModProgress::updatingMods, entry);
    EXPECT_EQ(supportGame(101).modState, SteloState::steloUpdating);
    mods.removeProgress(ModProgress::updatingMods, entry.id);
    EXPECT_EQ(supportGame(101).modState, SteloState::steloNeedUpdate);
    // Game 102 has neither a row nor an app.
    EXPECT_EQ(supportGame(102).modState, SteloState::appNotInstall);
}

TEST_F(ModRepoTest, ThePreferenceGoesThroughTheDatabase) {
    storeRow(steamGame(101, "2310"));
    selectApp(3, QStringLiteral("2310"));
    Windows3DModRepo &mods = started();
    EXPECT_EQ(supportGame(101).preferMode, PreferMode::mode3D);

    // The change is written to the stored row, and the views are recomputed from it.
    await(mods.setGamePrefer3D(supportGame(101), false));
    EXPECT_EQ(supportGame(101).preferMode, PreferMode::mode2D);
    const SteloGameDaoList rows = await(database.database().steloGameDaos().readAll());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->prefer3D, false);
    // The published row is the stored one: the writer saw the same object.
    EXPECT_EQ(mods.supportGamesInDb().first()->prefer3D, false);

    // Game 102 has no stored row, and setting its preference does not create one.
    await(mods.setGamePrefer3D(supportGame(102), false));
    EXPECT_EQ(storedGameIds(), QList<qint64>{101});
}

// One game listed under two launchers has two rows of one name; each keeps the user's toggle.
TEST_F(ModRepoTest, TheUsersChoiceStandsForEachRowOfOneGameName) {
    // Builds an entry named Night Tram. A "steam" entry lists platform 1 with a steam_config; any
    // other value lists platform 3 with an epic_config.
    const auto entry = [](int id, const char *platform) {
        const QByteArray part =
            platform == QByteArray("steam")
                ? R"("platforms":[1],"steam_config":{"steam_id":"2310","mod_relative_path":"Dir"})"
                : R"("platforms":[3],"epic_config":{"epic_id":"e2310","epic_slug_id":"s",)"
                  R"("mod_relative_path":"Dir"})";
        return QStringLiteral(R"({"id":%1,"name":"Night Tram","game_type":1,"game_source":1,%2,)"
                              R"("mod_file":{"version":2,"md5":"","url":"http://h/m.zip"}})")
            .arg(id)
            .arg(QString::fromLatin1(part))
            .toUtf8();
    };
    serveList(currentList(entry(201, "steam") + "," + entry(202, "epic")));
    storeRow(entry(201, "steam"));
    storeRow(entry(202, "epic"));
    selectApp(3, QStringLiteral("2310"));
    selectApp(4, QStringLiteral("e2310"));
    Windows3DModRepo &mods = started();
    // Reads prefer3D for each stored game id. A row never set reads as nullopt.
    const auto stored = [this] {
        QMap<qint64, std::optional<bool>> prefer3D;
        for (const SteloGameDaoPtr &row : await(database.database().steloGameDaos().readAll())) {
            prefer3D.insert(row->gameId, row->prefer3D);
        }
        return prefer3D;
    };

    struct Step {
        qint64 gameId;
        bool prefer3D;
        std::optional<bool> first;
        std::optional<bool> second;
    };
    // Each step sets one id and expects only that row to change. At first 201 stays unset while
    // 202 becomes false.
    const Step steps[] = {
        {202, false, std::nullopt, false},
        {201, false, false, false},
        {202, true, false, true},
        {201, true, true, true},
    };
    for (const Step &step : steps) {
        await(mods.setGamePrefer3D(supportGame(step.gameId), step.prefer3D));
        // The message names the step, so a failure shows which toggle broke the other row.
        EXPECT_EQ(stored().value(201), step.first) << step.gameId << " to " << step.prefer3D;
        EXPECT_EQ(stored().value(202), step.second) << step.gameId << " to " << step.prefer3D;
        EXPECT_EQ(supportGame(step.gameId).preferMode,
                  step.prefer3D ? PreferMode::mode3D : PreferMode::mode2D);
    }
}

// The backend picks the list by what the request says of the device and its monitors: a swapped
// field silently fetches another device's list.
TEST_F(ModRepoTest, TheListRequestNamesTheDeviceItsMonitorsInOrderAndTheBetaBuild) {
    EnvironmentSources sources = environmentSources();
    sources.productName = [] {
        return QStringLiteral("Stereo Book 15");
    };
    sources.manufacture = [] {
        return QStringLiteral("Orvex");
    };
    sources.allMonitorsInfo = [] {
        return QList<MonitorInfo>{{QStringLiteral("BOE"), QStringLiteral("SB15-3D"), QStringLiteral("SN1")},
                                  {QStringLiteral("DEL"), QStringLiteral("U2720Q"), QString()},
                                  {QStringLiteral("AUO"), QStringLiteral("B156HAN"), QStringLiteral("SN3")}};
    };
    useEnvironment(sources);
    Windows3DModRepo &mods = started();
    struct Case {
        const char *serverEnv;
        bool isTest;
    };
    // Only the beta server environment sets is_test; production and test both send false.
    for (const Case &c : {Case{"production", false}, Case{"beta", true}, Case{"test", false}}) {
        // The server environment is read at each load, so changing it between loads changes the
        // request.
        Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", c.serverEnv, "official"});
        // Only the requests made after this point are counted, so the start-up load does not
        // count.
        const auto before = backend.requests().size();
        EXPECT_EQ(await(mods.loadModList()), ModResultEnum::success) << c.serverEnv;
        QList<test::RecordedRequest> asked;
        for (const test::RecordedRequest &request : backend.requests().mid(before)) {
            if (request.path == backendPath) {
                asked << request;
            }
        }
        ASSERT_EQ(asked.size(), 1) << c.serverEnv;
        const QJsonObject body =
            QJsonDocument::fromJson(asked.first().body).object().value("body").toObject();
        // The device fields come from productName and manufacture.
        EXPECT_EQ(body.value("device_bind_info").toObject(),
                  (QJsonObject{{"device_name", "Stereo Book 15"}, {"device_manufacturer", "Orvex"}}))
            << c.serverEnv;
        // The monitors keep the order the sources gave. Each one sends only its name and
        // manufacturer; the equality check shows that no serial is sent.
        EXPECT_EQ(body.value("monitor_bind_info").toArray(),
                  (QJsonArray{QJsonObject{{"monitor_name", "SB15-3D"}, {"monitor_manufacturer", "BOE"}},
                              QJsonObject{{"monitor_name", "U2720Q"}, {"monitor_manufacturer", "DEL"}},
                              QJsonObject{{"monitor_name", "B156HAN"}, {"monitor_manufacturer", "AUO"}}}))
            << c.serverEnv;
        EXPECT_EQ(body.value("is_test"), QJsonValue(c.isTest)) << c.serverEnv;
    }
}

TEST_F(ModRepoTest, TheAutomaticCheckReloadsOnlyAfterTheInterval) {
    Windows3DModRepo &mods = started();
    const auto listRequests = [this] {
        return std::count_if(backend.requests().cbegin(), backend.requests().cend(),
                             [](const test::RecordedRequest &request) { return request.path == listPath; });
    };
    const auto before = listRequests();
    // Exactly the 15-minute interval after the last stamp is not yet expired, so no list request
    // is made. One millisecond more is expired.
    now += std::chrono::milliseconds(std::chrono::minutes(15)).count();
    await(mods._autoCheckAndUpdateModsInternal());
    EXPECT_EQ(listRequests(), before);
    now += 1;
    await(mods._autoCheckAndUpdateModsInternal());
    EXPECT_EQ(listRequests(), before + 1);
    // The clock set back a minute: the stored time lies in the future and counts as expired.
    now -= 60000;
    await(mods._autoCheckAndUpdateModsInternal());
    EXPECT_EQ(listRequests(), before + 2);
}

// A backend client that never gets ready and tells how many wait for it.
class WatchedNeverReady : public test::NeverReady {
public:
    // Exposes the count of waiters that the base class keeps.
    qsizetype suspendedWaiters() const { return waiters(); }
};

// The order of a test's end: the repository goes, then the backend client its automatic check
// still waits for. The check ends with the client instead of staying suspended for ever.
TEST_F(ModRepoTest, TheAutomaticCheckWaitingForABackendClientEndsWhenTheClientGoes) {
    auto client = std::make_unique<WatchedNeverReady>();
    ModRepoServices repoServices = services();
    repoServices.business = client.get();
    repo = std::make_unique<Windows3DModRepo>(repoServices);
    ASSERT_TRUE(await(repo->init()));
    // The automatic check that init schedules is waiting for the client that never gets ready.
    EXPECT_EQ(client->suspendedWaiters(), 1);
    const auto requestsBefore = backend.requests().size();
    // Destroying the repository does not end that wait.
    repo.reset();
    EXPECT_EQ(client->suspendedWaiters(), 1);
    // Destroying the client ends the wait. After the pending events run, no backend request has
    // been made, so the check did not go on to load.
    client.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requests().size(), requestsBefore);
}

} // namespace
} // namespace stelo
