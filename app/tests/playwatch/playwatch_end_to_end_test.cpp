// The application's client and the real monitor plugin, loaded by the host runner from a folder
// beside the executable, over the host's messenger.

#include "playwatch/method_channel_playwatch.h"
#include "support/eventually.h"

#include "engine_bridge/host_runner.h"
#include "engine_bridge/qt_task_runner.h"

#include "support/await.h"
#include "support/temp_prefix.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace stelo {
namespace {

// Runs the built monitor plugin end to end. A temporary prefix holds two fake process command
// lines, and the plugin library is linked into a fresh folder for the host runner to load from.
// The client then registers a game through the messenger's app side. Status batches from the
// all-games stream are filtered down to the registered key, and the test waits for two states. It
// checks their order, that every callback ran on the application's main thread, and that no stream
// error arrived.
TEST(PlaywatchEndToEnd, RegisteredGameReportsItsStatesOnTheUiThread) {
    test::TempPrefix prefix;
    // A machine where the Vortia launcher and the game run under Wine.
    prefix.writeFile(QStringLiteral("sysroot/proc/300/cmdline"), QByteArray("C:\\Vortia\\Vortia.exe\0", 21));
    prefix.writeFile(QStringLiteral("sysroot/proc/301/cmdline"),
                     QByteArray("D:\\Games\\Harbor\\Harbor Run.exe\0", 31));
    QTemporaryDir pluginFolder;
    // Asserted, since without the link the runner has nothing to load.
    ASSERT_TRUE(QFile::link(QStringLiteral(STELO_BINARY_DIR "/bin/playwatch_plugin.so"),
                            pluginFolder.filePath(QStringLiteral("playwatch_plugin.so"))));
    auto messenger = engine::Messenger::create(std::make_shared<QtTaskRunner>());
    const HostRunner runner(pluginFolder.path(), messenger);
    ASSERT_EQ(runner.loads()[1].second.result, engine::PluginLoadResult::Loaded)
        << runner.loads()[1].second.detail;

    MethodChannelPlaywatch client(messenger->app());
    std::vector<GameState> states;
    bool allOnUiThread = true;
    QObject::connect(client.onAllGameStatusStream(), &GameStatusStream::statusReceived,
                     [&](const GameStatusMap &statuses) {
                         // Once any batch arrives off the main thread, the flag stays false.
                         allOnUiThread = allOnUiThread && QThread::currentThread() == qApp->thread();
                         for (const auto &[key, status] : statuses) {
                             if (key == QStringLiteral("vortia_7")) {
                                 states.push_back(status.state);
                             }
                         }
                     });
    QStringList errors;
    QObject::connect(client.onAllGameStatusStream(), &GameStatusStream::errorReceived,
                     [&](const QString &error) { errors.append(error); });

    // The executable name differs in case from the command line written above, so the expected
    // states rely on a match that ignores case.
    test::await(client.addGame(2, QStringLiteral("vortia_7"), QStringLiteral("harbor run.EXE")));
    // The test waits for at least two states because batches for other keys add nothing to the
    // list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= 2; }, test::kFramesWaitMs));
    EXPECT_EQ(states[0], GameState::platformRunning);
    EXPECT_EQ(states[1], GameState::gameStarting);
    EXPECT_TRUE(allOnUiThread);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace stelo
