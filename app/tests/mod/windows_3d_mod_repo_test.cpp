#include "business/client_stack.h"
#include "business/fake_backend.h"
#include "dimension/dimension.h"
#include "manager/database/database_manager.h"
#include "manager/environment/environment.h"
#include "manager/local_apps/local_apps_repo.h"
#include "manager/mod/list/stelo_game_bean_ext.h"
#include "manager/mod/windows_3d_mod_repo.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

#include "support/await.h"
#include "support/qt_printers.h"
#include "support/temp_prefix.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using test::await;

const QString listPath = QStringLiteral("/storage/list.json");
const QString backendPath = QStringLiteral("/3dq/pocket3d/GetGameFileUrl");

QByteArray currentList(const QByteArray &games) {
    return R"({"update_time":1700000000,"games":[)" + games + "]}";
}

QByteArray steamGame(int id, const QByteArray &steamId, int modVersion = 2) {
    return QStringLiteral(R"({"id":%1,"name":"Game %1","platforms":[1],"game_type":1,"game_source":1,)"
                          R"("steam_config":{"steam_id":"%2","mod_relative_path":"Dir"},)"
                          R"("mod_file":{"version":%3,"md5":"m","url":"http://h/m.zip"}})")
        .arg(id)
        .arg(QString::fromLatin1(steamId))
        .arg(modVersion)
        .toUtf8();
}

// A backend client whose start-up never ends: the automatic check that the start-up schedules
// waits for it, so it never runs beside a test's own loads.
class NeverReady : public BaseAsyncMgr {
protected:
    QCoro::Task<> initInternal() override { co_return; }
};

const QByteArray twoGames = currentList(steamGame(101, "2310") + "," + steamGame(102, "4420"));

class ModRepoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
        ASSERT_TRUE(backend.listening());
        ASSERT_TRUE(await(preferences.init()));
        ASSERT_TRUE(await(database.init()));
        EnvironmentSources sources = EnvironmentSources::machine();
        sources.allMonitorsInfo = [] {
            return QList<MonitorInfo>{
                {QStringLiteral("BOE"), QStringLiteral("SB15-3D"), QStringLiteral("SN1")}};
        };
        sources.lastModUrl = [this] {
            return preferences.getString(SpKeys::lastModUrl(), QString());
        };
        sources.defaultModJsonUrl = [this] {
            return backend.origin() + QStringLiteral("/storage/default.json");
        };
        environment = Environment::create(sources);
        ASSERT_TRUE(await(environment->init()));
        answerListAt(backend.origin() + listPath);
        serveList(twoGames);
    }

    // The backend names this list address.
    void answerListAt(const QString &url) {
        backend.replyJson(backendPath, R"({"head":{"ret":0},"body":{"ret":0,"game_file_url_info":{"url":")" +
                                           url.toUtf8() + R"(","monitor_bind_info":null}}})");
    }
    void serveList(const QByteArray &body, const QByteArray &contentType = "application/json",
                   QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok) {
        backend.reply(listPath, test::CannedReply{body, contentType, status});
    }

    ModRepoServices services() {
        ModRepoServices services;
        services.database = [this]() -> LocalDatabase & {
            return database.database();
        };
        services.localApps = &localApps;
        services.business = &business;
        services.preferences = &preferences;
        services.modList.environment = [this]() -> Environment & {
            return *environment;
        };
        services.modList.businessApi = [this]() -> BusinessApi & {
            return stack.api;
        };
        services.modList.jsonClientOptions.receiveTimeout = std::chrono::milliseconds(300);
        services.modListCheckInterval = std::chrono::minutes(15);
        services.nowMs = [this] {
            return now;
        };
        services.removeModFiles = [this](SteloGameDaoList rows) -> QCoro::Task<InstalledGameList> {
            removals.append(rows);
            InstalledGameList failed;
            for (const SteloGameDaoPtr &row : rows) {
                if (failingGames.contains(row->gameId)) {
                    failed.append({row, nullptr});
                }
            }
            co_return failed;
        };
        return services;
    }

    Windows3DModRepo &started() {
        repo = std::make_unique<Windows3DModRepo>(services());
        EXPECT_TRUE(await(repo->init()));
        return *repo;
    }

    void storeRow(const QByteArray &game, std::optional<bool> prefer3D = std::nullopt) {
        auto row = std::make_shared<SteloGameDao>(
            SteloGameBeanExt::toDao(SteloGameBean::fromJson(QJsonDocument::fromJson(game).object())));
        row->prefer3D = prefer3D;
        await(database.database().steloGameDaos().put(row));
    }
    void selectApp(qint64 platformType, const QString &appId) {
        auto app = std::make_shared<LocalApp>(appId, QStringLiteral("App ") + appId, QString());
        app->platformType = platformType;
        app->select = true;
        await(database.database().localApps().put(app));
        await(localApps.loadFromDB());
    }
    QList<qint64> storedGameIds() {
        QList<qint64> ids;
        for (const SteloGameDaoPtr &row : await(database.database().steloGameDaos().readAll())) {
            ids << row->gameId;
        }
        return ids;
    }
    QList<qint64> listedIds() const {
        QList<qint64> ids;
        for (const SteloGameBean &entry : repo->steloList()->games) {
            ids << entry.id;
        }
        return ids;
    }
    const GameVO &supportGame(qint64 gameId) const {
        for (const GameVO &game : repo->allSupportGames()) {
            if (game.gameId == gameId) {
                return game;
            }
        }
        throw std::logic_error("no such game");
    }

    test::TempPrefix prefix;
    test::FakeBackend backend;
    test::ClientStack stack{backend.origin()};
    SpUtil preferences;
    DatabaseManager database{prefix.root() + QStringLiteral("/support")};
    LocalAppsRepo localApps{[this] {
        LocalAppsServices services;
        services.database = [this]() -> LocalDatabase & {
            return database.database();
        };
        return services;
    }()};
    std::unique_ptr<Environment> environment;
    NeverReady business;
    std::unique_ptr<Windows3DModRepo> repo;
    qint64 now = 1700000000000;
    QList<SteloGameDaoList> removals;
    QSet<qint64> failingGames;
};

TEST_F(ModRepoTest, EachFailedLoadKeepsThePreviousListAndOnlySuccessStampsTheTime) {
    Windows3DModRepo &mods = started();
    ASSERT_TRUE(mods.steloList());
    EXPECT_EQ(listedIds(), (QList<qint64>{101, 102}));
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
        now += 1000;
        serveList(failure.body, failure.contentType, failure.status);
        EXPECT_EQ(await(mods.loadModList()), ModResultEnum::jsonLoadFailed);
        EXPECT_EQ(listedIds(), (QList<qint64>{101, 102}));
        EXPECT_EQ(preferences.getInt(SpKeys::modLastUpdate()), 1700000000000);
    }
    EXPECT_EQ(replaced.size(), 0);

    // A list host that never answers: the short receive time-out ends the load.
    test::SilentServer silent;
    answerListAt(silent.origin() + listPath);
    EXPECT_EQ(await(mods.loadModList()), ModResultEnum::jsonLoadFailed);
    EXPECT_EQ(listedIds(), (QList<qint64>{101, 102}));
    EXPECT_EQ(preferences.getString(SpKeys::lastModUrl(), {}), silent.origin() + listPath);

    answerListAt(backend.origin() + listPath);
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
    failingGames = {102};
    await(mods.loadModList());
    ASSERT_EQ(removals.size(), 1);
    EXPECT_EQ(removals.first().size(), 2);
    EXPECT_EQ(storedGameIds(), (QList<qint64>{101, 102}));

    answerListAt(backend.origin() + listPath);
    failingGames.clear();
    await(mods.loadModList());
    ASSERT_EQ(removals.size(), 2);
    EXPECT_TRUE(storedGameIds().isEmpty());
    EXPECT_TRUE(mods.supportGamesInDb().isEmpty());
}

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
        EXPECT_EQ(environment->modJsonUrl(), stored);
        EXPECT_EQ(preferences.getString(SpKeys::lastModUrl(), {}), stored);
    }
    EXPECT_TRUE(removals.isEmpty());
    EXPECT_EQ(storedGameIds(), QList<qint64>{101});
}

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
    EXPECT_EQ(supportGame(101).modState, SteloState::appNotInstall);
    ASSERT_EQ(mods.notSupportGames().size(), 1);
    EXPECT_EQ(mods.notSupportGames().first().platform, GamePlatformType::vortia);
    EXPECT_TRUE(mods.installed3DGames().isEmpty());

    QSignalSpy recomputed(&mods, &Windows3DModRepo::allSupportGamesChanged);
    selectApp(3, QStringLiteral("2310"));
    EXPECT_GE(recomputed.size(), 1);
    EXPECT_EQ(supportGame(101).modState, SteloState::steloNeedUpdate);
    EXPECT_EQ(supportGame(101).appId, QStringLiteral("2310"));
    EXPECT_EQ(mods.installed3DGames().size(), 1);
    // The library keeps one game per id: the Steam game took the Vortia game's place.
    EXPECT_TRUE(mods.notSupportGames().isEmpty());

    const SteloGameBean entry = mods.steloList()->games.first();
    mods.addProgress(ModProgress::updatingMods, entry);
    EXPECT_EQ(supportGame(101).modState, SteloState::steloUpdating);
    mods.removeProgress(ModProgress::updatingMods, entry.id);
    EXPECT_EQ(supportGame(101).modState, SteloState::steloNeedUpdate);
    EXPECT_EQ(supportGame(102).modState, SteloState::appNotInstall);
}

TEST_F(ModRepoTest, ThePreferenceGoesThroughTheDatabase) {
    storeRow(steamGame(101, "2310"));
    selectApp(3, QStringLiteral("2310"));
    Windows3DModRepo &mods = started();
    EXPECT_EQ(supportGame(101).preferMode, PreferMode::mode3D);

    await(mods.setGamePrefer3D(supportGame(101), false));
    EXPECT_EQ(supportGame(101).preferMode, PreferMode::mode2D);
    const SteloGameDaoList rows = await(database.database().steloGameDaos().readAll());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->prefer3D, false);
    // The published row is the stored one: the writer saw the same object.
    EXPECT_EQ(mods.supportGamesInDb().first()->prefer3D, false);

    await(mods.setGamePrefer3D(supportGame(102), false));
    EXPECT_EQ(storedGameIds(), QList<qint64>{101});
}

TEST_F(ModRepoTest, TheAutomaticCheckReloadsOnlyAfterTheInterval) {
    Windows3DModRepo &mods = started();
    const auto listRequests = [this] {
        return std::count_if(backend.requests().cbegin(), backend.requests().cend(),
                             [](const test::RecordedRequest &request) { return request.path == listPath; });
    };
    const auto before = listRequests();
    now += std::chrono::milliseconds(std::chrono::minutes(15)).count();
    await(mods._autoCheckAndUpdateModsInternal());
    EXPECT_EQ(listRequests(), before);
    now += 1;
    await(mods._autoCheckAndUpdateModsInternal());
    EXPECT_EQ(listRequests(), before + 1);
}

} // namespace
} // namespace stelo
