// A 1080p30 H.264 clip played through the whole video path under Xvfb with Mesa's software
// OpenGL: libmpv's renderer into the plugin's frame buffer, the 2D-to-3D step, the filter, and
// the scene graph showing the texture. Reported: pictures shown against frames decoded and
// libmpv's dropped frames, beside `mpv --vo=null` playing the same clip in the same run.
// Run under `xvfb-run -a -s "-screen 0 1920x1080x24"`.

#include "../app/tests/support/await.h"
#include "bench_main.h"
#include "dimension/dimension.h"
#include "engine_bridge/host_runner.h"
#include "manager/win3d/windows_video_shader_repo.h"
#include "ui/widget/video/video_texture_item.h"
#include "ui/widget/zcontainer/z_container_manager.h"
#include "utils/media/player.h"
#include "utils/media/player_binding.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(SteloPlugin)

namespace {

constexpr int kSeconds = 10;
constexpr int kRate = 30;

QString g_clip;

const char *const kScene = R"(
import QtQuick
import Stelo
Window {
    id: root
    width: 1920; height: 1080; visible: true
    property var player: null
    property alias surfaceLoader: surfaceLoader
    Loader {
        id: surfaceLoader
        anchors.fill: parent
        active: false
        sourceComponent: WindowsVideoBody {
            media: ({"id": 1, "is3D": false, "videoWidth": 1920, "videoHeight": 1080})
            player: root.player
        }
    }
}
)";

void fullPath(benchmark::State &state) {
    QTemporaryDir plugins;
    QFile::link(QStringLiteral(STELO_BINARY_DIR "/bin/video_output_plugin.so"),
                plugins.filePath(QStringLiteral("video_output_plugin.so")));
    static auto *runner = new stelo::HostRunner(plugins.path());
    (void)runner;
    stelo::initPlayerBinding();
    stelo::test::await(stelo::WindowsVideoShaderRepo::getInstance().init());
    for (auto _ : state) {
        stelo::Player player({QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("error")});
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/video_playback_bench.qml")));
        // The body takes its player when it is made, as on the player page.
        std::unique_ptr<QQuickWindow> window(
            qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
                {{QStringLiteral("player"), QVariant::fromValue(&player)}})));
        if (!window) {
            state.SkipWithError(component.errorString().toStdString().c_str());
            return;
        }
        if (!QTest::qWaitForWindowExposed(window.get())) {
            state.SkipWithError("the window was not shown");
            return;
        }
        // The body is made once its player is there, as on the player page.
        window->setProperty("player", QVariant::fromValue(&player));
        window->property("surfaceLoader").value<QObject *>()->setProperty("active", true);
        stelo::ZContainerManager::getInstance().setEnableZ(true);
        QElapsedTimer clock;
        clock.start();
        bool ended = false;
        QObject::connect(&player, &stelo::Player::playingChanged,
                         [&](bool playing) { ended = !playing && clock.elapsed() > 2000; });
        auto open = player.open({{{g_clip, {}}}, 0});
        if (!QTest::qWaitFor([&] { return ended; }, (kSeconds + 20) * 1000)) {
            state.SkipWithError("the clip did not end in time");
            return;
        }
        const double seconds = clock.elapsed() / 1000.0;
        auto *texture = window->findChild<stelo::VideoTextureItem *>();
        if (texture == nullptr) {
            state.SkipWithError("the video body made no texture item");
            return;
        }
        state.counters["frames_in_clip"] = kSeconds * kRate;
        state.counters["frames_shown"] = texture->framesShown();
        state.counters["mpv_dropped"] = player.getProperty(QStringLiteral("frame-drop-count")).toDouble();
        state.counters["seconds"] = seconds;
        stelo::ZContainerManager::getInstance().setEnableZ(false);
    }
}

// mpv itself, decoding and timing the same clip with no picture: the baseline a user would run.
void mpvNull(benchmark::State &state) {
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess mpv;
        mpv.start(QStringLiteral("mpv"),
                  {QStringLiteral("--no-config"), QStringLiteral("--vo=null"), QStringLiteral("--ao=null"),
                   QStringLiteral("--really-quiet"), g_clip});
        mpv.waitForFinished((kSeconds + 20) * 1000);
        state.counters["seconds"] = clock.elapsed() / 1000.0;
        state.counters["frames_in_clip"] = kSeconds * kRate;
    }
}

BENCHMARK(fullPath)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(mpvNull)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    stelo::bench::useWindowedOpenGl();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    stelo::Dimension::getInstance().initDimension();
    QTemporaryDir folder;
    g_clip = folder.filePath(QStringLiteral("clip_1080p30.mp4"));
    QProcess::execute(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                       QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("testsrc2=s=1920x1080:r=%1").arg(kRate), QStringLiteral("-t"),
                       QString::number(kSeconds), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                       QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), g_clip});
    return stelo::bench::runBenchmarks(argc, argv);
}
