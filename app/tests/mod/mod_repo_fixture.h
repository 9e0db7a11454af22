#pragma once

// A started mod repository against real parts: a fake backend that names the list address and
// serves the list on loopback, a real database and preferences file in a temporary prefix, the
// real library. The file removal is a recording stand-in unless a test asks for the real one.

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
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/temp_prefix.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stelo::test {

inline const QString listPath = QStringLiteral("/storage/list.json");
inline const QString backendPath = QStringLiteral("/3dq/pocket3d/GetGameFileUrl");

inline QByteArray currentList(const QByteArray &games) {
    return R"({"update_time":1700000000,"games":[)" + games + "]}";
}

inline QByteArray steamGame(int id, const QByteArray &steamId, int modVersion = 2) {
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

inline const QByteArray twoGames = currentList(steamGame(101, "2310") + "," + steamGame(102, "4420"));

class ModRepoFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
        ASSERT_TRUE(backend.listening());
        ASSERT_TRUE(await(preferences.init()));
        ASSERT_TRUE(await(database.init()));
        useEnvironment(environmentSources());
        answerListAt(backend.origin() + listPath);
        serveList(twoGames);
    }

    // The machine's, with one 3D monitor and the preferences and backend of the fixture.
    EnvironmentSources environmentSources() {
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
        return sources;
    }
    void useEnvironment(const EnvironmentSources &sources) {
        environment = Environment::create(sources);
        ASSERT_TRUE(await(environment->init()));
    }

    // The backend names this list address.
    void answerListAt(const QString &url) {
        backend.replyJson(backendPath, R"({"head":{"ret":0},"body":{"ret":0,"game_file_url_info":{"url":")" +
                                           url.toUtf8() + R"(","monitor_bind_info":null}}})");
    }
    void serveList(const QByteArray &body, const QByteArray &contentType = "application/json",
                   QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok) {
        backend.reply(listPath, CannedReply{body, contentType, status});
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
        services.modList.jsonClientOptions.receiveTimeout = listReceiveTimeout;
        services.modListCheckInterval = std::chrono::minutes(15);
        services.nowMs = [this] {
            return now + wallClockStep;
        };
        services.bootClockMs = [this] {
            return now - kBootedAtMs;
        };
        if (recordPlannedChecks) {
            services.runAfter = [this](std::chrono::milliseconds delay, QObject *context,
                                       std::function<void()> run) {
                planned.append({delay, context, std::move(run)});
            };
        }
        if (realRemoval) {
            return services;
        }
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

    TempPrefix prefix;
    FakeBackend backend;
    ClientStack stack{backend.origin()};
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
    // The time that passed, on both clocks; a step of the wall clock alone is added to it.
    qint64 now = 1700000000000;
    qint64 wallClockStep = 0;
    static constexpr qint64 kBootedAtMs = 1699990000000;
    QList<SteloGameDaoList> removals;
    // With recordPlannedChecks, the repository's planned checks are recorded here instead of
    // timed: the test runs each at its time.
    struct Planned {
        std::chrono::milliseconds delay;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    bool recordPlannedChecks = false;
    QList<Planned> planned;
    QSet<qint64> failingGames;
    bool realRemoval = false;
    // Bounds a list load on a loaded machine; a test of a host that never answers shortens it.
    std::chrono::milliseconds listReceiveTimeout{kFramesWaitMs};
};

} // namespace stelo::test
