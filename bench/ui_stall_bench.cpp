// How late the UI thread's timer fires while the library rescans a generated install of 2,000
// Steam games and merges them into a database of 2,000 rows: the longest stall of a 1 ms timer
// over the whole run. Anything near a frame (16 ms) would be a visible hitch. The first run fills
// the empty database; the rescan after one more game was installed merges into the full one.

#include "../app/tests/support/await.h"
#include "business/client_stack.h"
#include "dev_backend.h"
#include "generated_steam.h"
#include "manager/database/database_manager.h"
#include "manager/local_apps/local_apps_repo.h"
#include "manager/local_apps/scanner/windows_steam_games.h"
#include "utils/http/http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace stelo;
using namespace stelo::bench;

// Records the longest gap between two ticks of a 1 ms timer, less the interval.
class StallProbe {
public:
    StallProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart() - 1); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// The local backend on a thread of its own, so that its work does not count as the UI thread's,
// as with a real, remote backend.
class BackendThread {
public:
    BackendThread()
        : m_context(new QObject()) {
        m_thread.start();
        m_context->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_backend = std::make_unique<devbackend::DevBackend>(m_logStream);
                if (m_backend->listen(0) != 0) {
                    m_origin = m_backend->origin();
                }
            },
            Qt::BlockingQueuedConnection);
    }
    ~BackendThread() {
        QMetaObject::invokeMethod(
            m_context, [this] { m_backend.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_context;
    }
    // Empty when the backend did not start.
    QString origin() const { return m_origin; }

private:
    QThread m_thread;
    QObject *m_context;
    QString m_log;
    QTextStream m_logStream{&m_log};
    std::unique_ptr<devbackend::DevBackend> m_backend;
    QString m_origin;
};

// The library's pictures come from the local demo backend, as in the demo.
LocalAppsServices services(DatabaseManager &database, BusinessApi &api) {
    LocalAppsServices services;
    services.awaitedManagers = {&database};
    services.database = [&database]() -> LocalDatabase & {
        return database.database();
    };
    services.scanners = {{&WindowsSteamGames::getInstance(), QStringLiteral("local steam "), true}};
    services.configImages.businessApi = [&api]() -> BusinessApi & {
        return api;
    };
    services.configImages.isProductEnv = [] {
        return false;
    };
    return services;
}

// A run of the library with the picture refresh it starts, which nobody awaits.
void loadAndRefreshPictures(LocalAppsRepo &repo) {
    bool refreshed = false;
    const QMetaObject::Connection done =
        QObject::connect(&repo.configImageHelper(), &WindowsGameConfigImageHelper::loadFinished,
                         [&refreshed] { refreshed = true; });
    if (test::await(repo.loadingAll())) {
        while (!refreshed) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    QObject::disconnect(done);
}

void BM_RescanAndMergeStall(benchmark::State &state) {
    const BackendThread backend;
    if (backend.origin().isEmpty()) {
        state.SkipWithError("the local backend did not start");
        return;
    }
    test::ClientStack client(backend.origin());
    // The process's first request starts Qt's network stack (TLS library, proxy settings), which
    // the application has done long before its first rescan.
    HttpClient firstClient;
    test::await(firstClient.get(backend.origin() + QStringLiteral("/storage/modlist/stelo_mod_list.json")));
    GeneratedSteam steam;
    QTemporaryDir folder;
    DatabaseManager database(folder.path());
    test::await(database.init());
    LocalAppsRepo repo(services(database, client.api));
    int nextAppId = 900000;
    {
        // The same timer on an idle event loop: what the machine's scheduling alone costs.
        StallProbe probe;
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        state.counters["idle_longest_stall_ms"] = static_cast<double>(probe.longestMs());
    }
    for (auto _ : state) {
        state.PauseTiming();
        {
            StallProbe probe;
            loadAndRefreshPictures(repo);
            state.counters["first_run_longest_stall_ms"] = static_cast<double>(probe.longestMs());
        }
        steam.addGame(nextAppId++);
        state.ResumeTiming();
        StallProbe probe;
        loadAndRefreshPictures(repo);
        state.counters["rescan_longest_stall_ms"] = static_cast<double>(probe.longestMs());
        state.counters["rows"] = static_cast<double>(repo.allApps().size());
    }
}

BENCHMARK(BM_RescanAndMergeStall)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
