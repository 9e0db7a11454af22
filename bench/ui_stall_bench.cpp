// How late the UI thread's timer fires while the application works: the longest stall of a 1 ms
// timer over each scenario, beside the same timer on the idle event loop in the same run. Anything
// near a frame (16 ms) would be a visible hitch.
// - Rescan: the library rescans a generated install of 2,000 Steam games and merges them into a
//   database of 2,000 rows (first run into the empty database, then a rescan after one more game).
// - The player: the first player's making (libmpv's loading) and its first picture in a window,
//   then 20 s of seeks, clip changes and hardware-decoding changes as the player page issues them.
//   Then the player page playing a five-minute 3D video, with its bars shown and without.
//   Each stall is also given less the time the UI thread was ready but waited for a core, so that
//   on a loaded machine what the thread itself waited for shows apart from the scheduler's share.
// - Library scroll: the game page of 2,000 games with icon pictures and Chinese names, in a
//   window, filled, scrolled from top to bottom, jumped through as a dragged scroll bar does, then
//   the first search by pinyin.
// - Offline start: the process's first request fails (nothing listens at the backend's address).
// Run under `xvfb-run -a -s "-screen 0 1920x1080x24"` (the windows draw with Mesa's software
// OpenGL). Beside each stall, the longest wait of a frame's synchronisation for the render thread.

#include "../app/tests/support/await.h"
#include "bench_main.h"
#include "business/client_stack.h"
#include "business/fake_backend.h"
#include "dev_backend.h"
#include "dimension/dimension.h"
#include "generated_steam.h"
#include "manager/database/database_manager.h"
#include "manager/local_apps/local_apps_repo.h"
#include "manager/local_apps/scanner/windows_steam_games.h"
#include "manager/media/player_manager.h"
#include "static_library.h"
#include "support/eventually.h"
#include "support/player_page_scene.h"
#include "support/qml_warnings.h"
#include "support/test_clips.h"
#include "support/video_host.h"
#include "ui/page/library/game_library_source.h"
#include "ui/router_config/stelo_router_config.h"
#include "ui/shell/engine_services.h"
#include "ui/widget/video/video_texture_item.h"
#include "utils/http/http_client.h"
#include "utils/sp/sp_util.h"
#include "utils/text/pinyin_table.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(SteloPlugin)

namespace {

using namespace stelo;
using namespace stelo::bench;

// The time the calling thread has spent ready to run but waiting for a core (Linux's schedstat),
// in nanoseconds; 0 where the kernel does not tell.
qint64 coreWaitNs() {
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// Records the longest gap between two ticks of a 1 ms timer, less the interval; and the longest
// gap less the time the thread waited for a core meanwhile, which is what the thread itself was
// busy or blocked with, apart from the machine's other load.
class StallProbe {
public:
    StallProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_clock.restart() - 1;
            const qint64 coreWait = coreWaitNs();
            m_longest = std::max(m_longest, gap);
            m_longestOwn = std::max(m_longestOwn, gap - (coreWait - m_coreWait) / 1000000);
            m_coreWait = coreWait;
        });
        m_coreWait = coreWaitNs();
        m_clock.start();
        m_timer.start();
    }
    // Counters "<name>_longest_stall_ms" and "<name>_stall_less_core_wait_ms".
    void record(benchmark::State &state, const std::string &name) const {
        state.counters[name + "_longest_stall_ms"] = static_cast<double>(m_longest);
        state.counters[name + "_stall_less_core_wait_ms"] = static_cast<double>(m_longestOwn);
    }

    // The probe over the idle event loop for a second: what the machine's scheduling alone costs.
    static void recordIdle(benchmark::State &state) {
        StallProbe probe;
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        probe.record(state, "idle");
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    qint64 m_longestOwn = 0;
    qint64 m_coreWait = 0;
};

// The longest time a frame's synchronisation held the UI thread: from its animations' end, when it
// asks the render thread to synchronise, to the synchronisation's end on the render thread, which
// first finishes the frame it is drawing. A stall this long is the render thread's frame, not the
// UI thread's own work.
class SyncWaitProbe {
public:
    explicit SyncWaitProbe(QQuickWindow *window) {
        m_clock.start();
        m_connections = {QObject::connect(
                             window, &QQuickWindow::afterAnimating, window,
                             [this] { m_animated = m_clock.nsecsElapsed(); }, Qt::DirectConnection),
                         QObject::connect(
                             window, &QQuickWindow::afterSynchronizing, window,
                             [this] {
                                 const qint64 animated = m_animated.exchange(-1);
                                 ++m_syncs;
                                 if (animated >= 0) {
                                     m_longest =
                                         std::max(m_longest.load(), m_clock.nsecsElapsed() - animated);
                                 }
                             },
                             Qt::DirectConnection)};
    }
    ~SyncWaitProbe() {
        for (const QMetaObject::Connection &connection : m_connections) {
            QObject::disconnect(connection);
        }
    }
    SyncWaitProbe(const SyncWaitProbe &) = delete;
    SyncWaitProbe &operator=(const SyncWaitProbe &) = delete;
    // Counters "<name>_longest_sync_ms" and "<name>_syncs_per_s".
    void record(benchmark::State &state, const std::string &name) const {
        state.counters[name + "_longest_sync_ms"] = static_cast<double>(m_longest.load() / 1000000);
        state.counters[name + "_syncs_per_s"] =
            static_cast<double>(m_syncs.load()) * 1e9 / static_cast<double>(m_clock.nsecsElapsed());
    }

private:
    QElapsedTimer m_clock;
    // Set by the UI thread before it waits for the synchronisation that takes it; -1 when no wait
    // began since the last synchronisation.
    std::atomic<qint64> m_animated = -1;
    std::atomic<qint64> m_longest = 0;
    std::atomic<int> m_syncs = 0;
    std::vector<QMetaObject::Connection> m_connections;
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

// An offline start: the process's first request goes to an address where nothing listens, as the
// application's first request does when the backend cannot be reached, and its failure is logged
// as the business layer logs it; then a second one. Registered first, so that no earlier scenario
// of the run has made an error yet.
void BM_OfflineFirstRequestStall(benchmark::State &state) {
    const QString origin = test::refusingOrigin();
    const GetCustomAppInfoByIdReq request{{QStringLiteral("steam|1")}};
    for (auto _ : state) {
        test::ClientStack client(origin);
        for (const std::string name : {"first_failure", "second_failure"}) {
            StallProbe probe;
            if (!test::await(client.api.getCustomAppInfoById(request)).isHttpFailure()) {
                state.SkipWithError("the request to a closed port did not fail");
                return;
            }
            probe.record(state, name);
        }
    }
    StallProbe::recordIdle(state);
}

BENCHMARK(BM_OfflineFirstRequestStall)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
    StallProbe::recordIdle(state);
    for (auto _ : state) {
        state.PauseTiming();
        {
            StallProbe probe;
            loadAndRefreshPictures(repo);
            probe.record(state, "first_run");
        }
        steam.addGame(nextAppId++);
        state.ResumeTiming();
        StallProbe probe;
        loadAndRefreshPictures(repo);
        probe.record(state, "rescan");
        state.counters["rows"] = static_cast<double>(repo.allApps().size());
    }
}

BENCHMARK(BM_RescanAndMergeStall)->Unit(benchmark::kMillisecond)->Iterations(1);

const char *const kPlayerScene = R"(
import QtQuick
import Stelo
Window {
    id: root
    width: 1280; height: 720; visible: true; color: "black"
    property var player: null
    property var media: ({})
    property alias surfaceLoader: surfaceLoader
    Loader {
        id: surfaceLoader
        anchors.fill: parent
        active: false
        sourceComponent: WindowsVideoBody {
            media: root.media
            player: root.player
        }
    }
}
)";

constexpr int kLibraryGames = 2000;

// Chinese names of two to four ideographs, every fourth a Latin one.
QString libraryName(int index) {
    static const QString ideographs =
        QString::fromUtf8("原神王者荣耀天涯明月刀古剑奇谭仙侠传说黑神话悟空永劫无间");
    if (index % 4 == 0) {
        return QStringLiteral("Game Title %1").arg(index);
    }
    QString name;
    for (int part = 0; part < 2 + index % 3; ++part) {
        name.append(ideographs.at((index * 7 + part * 5) % ideographs.size()));
    }
    return name + QString::number(index);
}

// Installed games without a cover: each card composes its own icon file (256 x 256 PNG).
GameVOList libraryGames(const QString &iconFolder) {
    GameVOList games;
    for (int index = 0; index < kLibraryGames; ++index) {
        const QString icon = iconFolder + QStringLiteral("/icon_%1.png").arg(index);
        QImage picture(256, 256, QImage::Format_ARGB32);
        picture.fill(QColor::fromHsv(index * 37 % 360, 200, 220));
        picture.save(icon);
        GameVO game;
        game.isSupport = true;
        game.gameId = index + 1;
        game.name = libraryName(index);
        game.modState = index % 2 == 0 ? SteloState::steloNotInstall : SteloState::steloInstalled;
        game.type = GameType::mod3D;
        game.platform = GamePlatformType::steam;
        game.addTimeMillis = 1000 + index;
        game.iconPath = icon;
        game.showTag = 1;
        games.append(game);
    }
    return games;
}

const char *const kLibraryScene = R"(
import QtQuick
import Stelo

Window {
    width: 1600
    height: 900
    visible: true
    color: "black"

    GamePage {
        anchors.fill: parent
    }
}
)";

// The two clips the player scenarios play: a side-by-side 3D one and a flat one, 1280 × 720
// each, 8 s at 30 frames a second.
struct PlayerClips {
    PlayerClips() {
        const QString folder = test::VideoHost::instance().folder();
        deep =
            test::makeClip(folder, QStringLiteral("stall_deep"),
                           QStringLiteral("testsrc2=s=640x720[l];testsrc=s=640x720[r];[l][r]hstack"), 8, 30);
        flat = test::makeClip(folder, QStringLiteral("stall_flat"), QStringLiteral("testsrc2=s=1280x720"), 8,
                              30);
    }
    bool made() const { return !deep.isEmpty() && !flat.isEmpty(); }
    QVariantMap media(int index) const {
        return index == 0
                   ? QVariantMap{{"id", 1},
                                 {"is3D", true},
                                 {"videoWidth", 1280},
                                 {"videoHeight", 720},
                                 {"spliceType", "half"}}
                   : QVariantMap{{"id", 2}, {"is3D", false}, {"videoWidth", 1280}, {"videoHeight", 720}};
    }
    Playlist playlist() const { return {{{deep, {}}, {flat, {}}}, 0}; }

    QString deep;
    QString flat;
};

// A window with the video surface of the player page, which follows the player's clip as the page
// does.
class PlayerWindow {
public:
    PlayerWindow(Player *player, const PlayerClips &clips) {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&m_engine);
        component.setData(kPlayerScene, QUrl(QStringLiteral("qrc:/ui_stall_bench.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(
            component.createWithInitialProperties({{QStringLiteral("player"), QVariant::fromValue(player)},
                                                   {QStringLiteral("media"), clips.media(0)}})));
        if (!m_window || !QTest::qWaitForWindowExposed(m_window.get())) {
            m_window.reset();
            return;
        }
        QObject::connect(player, &Player::playlistChanged, m_window.get(),
                         [this, &clips](const Playlist &playlist) {
                             m_window->setProperty("media", clips.media(playlist.index));
                         });
    }
    bool shown() const { return m_window != nullptr; }
    QQuickWindow *window() const { return m_window.get(); }
    void showSurface() {
        m_window->property("surfaceLoader").value<QObject *>()->setProperty("active", true);
    }
    int framesShown() const {
        const auto *texture = m_window->findChild<VideoTextureItem *>();
        return texture != nullptr ? texture->framesShown() : 0;
    }

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

// The video host and the clips the player scenarios need; false (the benchmark skipped) without.
bool playerScenarioReady(benchmark::State &state, const PlayerClips &clips) {
    if (const QString error = test::VideoHost::instance().error(); !error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return false;
    }
    if (!clips.made()) {
        state.SkipWithError("ffmpeg did not make the clips");
        return false;
    }
    return true;
}

// Shows the surface and plays the clips in a loop until the first picture is shown; false (the
// benchmark skipped) when it is not.
bool playUntilFirstPicture(benchmark::State &state, PlayerWindow &window, Player *player,
                           const PlayerClips &clips) {
    window.showSurface();
    test::await(player->setPlaylistMode(PlaylistMode::loop));
    test::await(player->open(clips.playlist()));
    if (!test::eventually([&] { return window.framesShown() > 0; }, 20000)) {
        state.SkipWithError("no picture was shown");
        return false;
    }
    return true;
}

// The player page's first opening: the player is made while the page shows its spinner, then the
// surface makes the video output and shows the first picture.
void BM_FirstPlayerOpeningStall(benchmark::State &state) {
    const PlayerClips clips;
    if (!playerScenarioReady(state, clips)) {
        return;
    }
    StallProbe::recordIdle(state);
    for (auto _ : state) {
        Player *player = nullptr;
        {
            StallProbe probe;
            player = test::await(PlayerManager::getInstance().preparePlayer());
            probe.record(state, "player_making");
        }
        if (player == nullptr) {
            state.SkipWithError("libmpv made no player");
            return;
        }
        PlayerWindow window(player, clips);
        if (!window.shown()) {
            state.SkipWithError("the window was not shown");
            return;
        }
        StallProbe probe;
        const SyncWaitProbe syncWait(window.window());
        if (!playUntilFirstPicture(state, window, player, clips)) {
            return;
        }
        probe.record(state, "first_picture");
        syncWait.record(state, "first_picture");
        test::await(player->stop());
    }
}

// 20 s of what the page issues while a user seeks: a seek every 250 ms, the next clip every 2 s
// (the surface follows it), and the hardware-decoding switch the page sets for each clip.
void BM_SeekAndClipChangeStall(benchmark::State &state) {
    const PlayerClips clips;
    if (!playerScenarioReady(state, clips)) {
        return;
    }
    StallProbe::recordIdle(state);
    for (auto _ : state) {
        // libmpv's warnings too, so that its complaint about a stuck renderer is counted.
        std::unique_ptr<Player> player = test::await(
            Player::create({QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("warn")}));
        int stuck = 0;
        QObject::connect(player.get(), &Player::logMessage, [&stuck](const QString &text) {
            stuck += text.contains(QStringLiteral("not being called or stuck")) ? 1 : 0;
        });
        PlayerWindow window(player.get(), clips);
        if (!window.shown()) {
            state.SkipWithError("the window was not shown");
            return;
        }
        if (!playUntilFirstPicture(state, window, player.get(), clips)) {
            return;
        }
        const int framesBefore = window.framesShown();
        StallProbe probe;
        const SyncWaitProbe syncWait(window.window());
        QElapsedTimer clock;
        clock.start();
        for (int step = 1; clock.elapsed() < 20000; ++step) {
            if (step % 8 == 0) {
                test::await(player->next());
                test::await(
                    player->command({QStringLiteral("set"), QStringLiteral("hwdec"),
                                     step % 16 == 0 ? QStringLiteral("no") : QStringLiteral("auto")}));
            } else {
                test::await(player->seek((step * 1700) % 7000));
            }
            (void)test::eventually([&] { return clock.elapsed() >= step * 250; }, 1000);
        }
        probe.record(state, "seek");
        syncWait.record(state, "seek");
        state.counters["frames_shown"] = window.framesShown() - framesBefore;
        state.counters["mpv_stuck_messages"] = stuck;
        test::await(player->stop());
    }
}

// The pictures shown a second and the process's CPU time a second (the software renderer's
// threads included) over a span of playback.
class PlaybackCost {
public:
    explicit PlaybackCost(const VideoTextureItem *picture)
        : m_picture(picture)
        , m_pictures(shown())
        , m_cpu(cpuMs()) {
        m_clock.start();
    }
    // Counters "<name>_pictures_per_s" and "<name>_cpu_ms_per_s".
    void record(benchmark::State &state, const std::string &name) const {
        const double seconds = static_cast<double>(m_clock.elapsed()) / 1000;
        state.counters[name + "_pictures_per_s"] = (shown() - m_pictures) / seconds;
        state.counters[name + "_cpu_ms_per_s"] = (cpuMs() - m_cpu) / seconds;
    }

private:
    double shown() const { return m_picture != nullptr ? m_picture->framesShown() : 0; }
    static double cpuMs() {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
    }

    const VideoTextureItem *m_picture;
    double m_pictures;
    double m_cpu;
    QElapsedTimer m_clock;
};

// The two spans of BM_PlaybackWithBarsStall on a page that plays: the bars kept shown, then gone.
// An error text when a step did not come.
std::string measureBars(benchmark::State &state, QQuickWindow &window) {
    const auto *picture = window.findChild<VideoTextureItem *>();
    if (picture == nullptr) {
        return "the page shows no video surface";
    }
    const auto seekBarShown = [&] {
        return test::findItemBelow(window.contentItem(), QStringLiteral("seekBar")) != nullptr;
    };
    {
        StallProbe probe;
        const SyncWaitProbe syncWait(&window);
        const PlaybackCost cost(picture);
        QElapsedTimer clock;
        clock.start();
        bool shown = true;
        for (int step = 0; clock.elapsed() < 10000; ++step) {
            QTest::mouseMove(&window, QPoint(640 + step % 2, 240));
            QTest::qWait(100);
            shown = shown && (clock.elapsed() < 1000 || seekBarShown());
        }
        probe.record(state, "bars_shown");
        syncWait.record(state, "bars_shown");
        cost.record(state, "bars_shown");
        state.counters["bars_stayed"] = shown ? 1 : 0;
    }
    if (!test::eventually([&] { return !seekBarShown(); }, 10000)) {
        return "the bars did not go";
    }
    StallProbe probe;
    const SyncWaitProbe syncWait(&window);
    const PlaybackCost cost(picture);
    QTest::qWait(10000);
    probe.record(state, "bars_gone");
    syncWait.record(state, "bars_gone");
    cost.record(state, "bars_gone");
    return {};
}

// The player page playing a five-minute side-by-side 3D video (z on): 10 s with the bars kept
// shown by the pointer moving, then 10 s with the bars gone. A film's played part moves by a
// fraction of a pixel with each picture.
void BM_PlaybackWithBarsStall(benchmark::State &state) {
    const QString clip = test::makeClip(
        test::VideoHost::instance().folder(), QStringLiteral("stall_long_deep"),
        QStringLiteral("color=red:s=320x360[l];color=blue:s=320x360[r];[l][r]hstack"), 300, 25);
    if (const QString error = test::VideoHost::instance().error(); !error.isEmpty() || clip.isEmpty()) {
        state.SkipWithError(error.isEmpty() ? "ffmpeg did not make the clip" : error.toStdString().c_str());
        return;
    }
    const QVariantList playList{QVariantMap{{"id", 1},
                                            {"name", "Long clip"},
                                            {"path", clip},
                                            {"is3D", true},
                                            {"encodeFormat", "AVC"},
                                            {"videoWidth", 640},
                                            {"videoHeight", 360},
                                            {"spliceType", "full"}}};
    StallProbe::recordIdle(state);
    for (auto _ : state) {
        QQmlEngine engine;
        EngineServices::install(&engine);
        SteloRouter router;
        router.push(SteloRouter::videoPlayerLocation(0), playList);
        QQmlComponent component(&engine);
        component.setData(test::kPlayerPageScene, QUrl(QStringLiteral("qrc:/ui_stall_bench.qml")));
        std::unique_ptr<QQuickWindow> window(
            qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
                {{"playList", playList}, {"router", QVariant::fromValue(&router)}})));
        if (!window || !QTest::qWaitForWindowExposed(window.get())) {
            state.SkipWithError("the page did not show");
            return;
        }
        const bool playing = test::eventually(
            [] {
                const Player *player = PlayerManager::getInstance().player();
                return player != nullptr && player->playing() && player->position() > 1000;
            },
            20000);
        const std::string error = playing ? measureBars(state, *window) : "the clip did not play";
        if (Player *player = PlayerManager::getInstance().player(); player != nullptr) {
            test::await(player->stop());
        }
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}

BENCHMARK(BM_FirstPlayerOpeningStall)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SeekAndClipChangeStall)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PlaybackWithBarsStall)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_LibraryScrollStall(benchmark::State &state) {
    // The application makes the table at start-up; the page comes later.
    test::await(PinyinTable::getInstance().init());
    QTemporaryDir icons;
    bench::StaticLibrary library;
    library.games = libraryGames(icons.path());
    GameLibrarySource::setCurrent(&library);
    StallProbe::recordIdle(state);
    for (auto _ : state) {
        QQmlEngine engine;
        EngineServices::install(&engine);
        QQmlComponent component(&engine);
        component.setData(kLibraryScene, QUrl(QStringLiteral("qrc:/ui_stall_bench.qml")));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        if (!window || !QTest::qWaitForWindowExposed(window.get())) {
            state.SkipWithError(("the page did not show: " + component.errorString()).toStdString().c_str());
            break;
        }
        QQuickItem *scroller = nullptr;
        {
            // From the page's loading view to its grid of 2,000 games.
            StallProbe probe;
            const SyncWaitProbe syncWait(window.get());
            const bool filled = QTest::qWaitFor(
                [&] {
                    scroller = test::findItemBelow(window->contentItem(), QStringLiteral("gameScroller"));
                    return scroller != nullptr && scroller->property("contentHeight").toReal() > 20000;
                },
                30000);
            if (!filled) {
                state.SkipWithError("the grid did not fill");
                break;
            }
            QTest::qWait(500);
            probe.record(state, "page_fill");
            syncWait.record(state, "page_fill");
        }
        {
            StallProbe probe;
            const SyncWaitProbe syncWait(window.get());
            const qreal bottom = scroller->property("contentHeight").toReal() - scroller->height();
            for (qreal y = 0; y < bottom; y += 300) {
                scroller->setProperty("contentY", y);
                QTest::qWait(16);
            }
            probe.record(state, "scroll");
            syncWait.record(state, "scroll");
        }
        {
            // A dragged scroll bar: jumps to a quarter, three quarters, the top and the bottom.
            StallProbe probe;
            const SyncWaitProbe syncWait(window.get());
            const qreal bottom = scroller->property("contentHeight").toReal() - scroller->height();
            for (const qreal part : {0.25, 0.75, 0.0, 1.0}) {
                scroller->setProperty("contentY", bottom * part);
                QTest::qWait(250);
            }
            probe.record(state, "jump");
            syncWait.record(state, "jump");
        }
        {
            StallProbe probe;
            const SyncWaitProbe syncWait(window.get());
            QQuickItem *field = test::findItemBelow(window->contentItem(), QStringLiteral("searchField"));
            field->setProperty("text", QStringLiteral("wzry"));
            QTest::qWait(500);
            probe.record(state, "first_search");
            syncWait.record(state, "first_search");
        }
    }
    GameLibrarySource::setCurrent(nullptr);
}

BENCHMARK(BM_LibraryScrollStall)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    stelo::bench::useWindowedOpenGl();
    QApplication app(argc, argv);
    QThread::currentThread()->setObjectName(QStringLiteral("main"));
    std::setlocale(LC_NUMERIC, "C");
    stelo::Dimension::getInstance().initDimension();
    return stelo::bench::runBenchmarks(argc, argv);
}
