// Loading the 2D-to-3D engine: against an engine end played by the test, and against the real
// stand-in engine of the video-output plugin loaded by the host runner.

#include "stereolift/image_transpose.h"
#include "support/eventually.h"

#include "engine/method_codec.h"
#include "engine_bridge/host_runner.h"
#include "engine_bridge/qt_task_runner.h"
#include "manager/media/player_manager.h"

#include "support/await.h"
#include "support/temp_prefix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using namespace std::chrono_literals;

// The engine's end of "stereolift".
class FakeEngine {
public:
    // Installs a handler on the "stereolift" channel. It counts LoadEngine calls, keeps their
    // cacheDir argument, and answers every message with a success envelope, or with an error
    // envelope when refuse is set.
    explicit FakeEngine(std::shared_ptr<engine::Messenger> messenger, bool refuse = false)
        : m_messenger(std::move(messenger)) {
        m_messenger->plugins()->setMessageHandler(
            "stereolift", [this, refuse](std::span<const uint8_t> message, engine::Responder responder) {
                const auto call = engine::decodeMethodCall(message);
                if (call && call->method == "LoadEngine") {
                    ++loads;
                    cacheDir = *call->arguments.find("cacheDir")->getIf<std::string>();
                }
                responder.reply(refuse ? engine::encodeErrorEnvelope("LoadEngine failed", "no model", {})
                                       : engine::encodeSuccessEnvelope({}));
            });
    }

    // Sends LoadEngineFinish from the engine's side; the tests show that a load ends true only
    // after this message, not on the reply to LoadEngine alone.
    void finish() {
        m_messenger->plugins()->send("stereolift", engine::encodeMethodCall({"LoadEngineFinish", {}}));
    }

    // Lets the tests show that overlapping or repeated loads send LoadEngine only once.
    int loads = 0;
    std::string cacheDir;

private:
    std::shared_ptr<engine::Messenger> m_messenger;
};

// Each test gets its own messenger, whose tasks run on the Qt event loop through QtTaskRunner.
std::shared_ptr<engine::Messenger> newMessenger() {
    return engine::Messenger::create(std::make_shared<QtTaskRunner>());
}

// Runs the event loop until the messages sent before have been handled: the task runner hands
// each batch of messages to the loop as a queued call, and queued calls run in order.
bool sentMessagesHandled() {
    bool reached = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    // Returns false if the queued call has not run within test::kFramesWaitMs.
    return QTest::qWaitFor([&reached] { return reached; }, test::kFramesWaitMs);
}

TEST(ImageTranspose, OverlappingLoadsSendOnceAndAllEndWithTheFinish) {
    auto messenger = newMessenger();
    FakeEngine engine(messenger);
    ImageTranspose transpose(messenger->app());
    // Both loads start before any reply arrives, yet the engine must see exactly one LoadEngine.
    QCoro::Task<bool> first = transpose.load(QStringLiteral("/cache/quorra"));
    QCoro::Task<bool> second = transpose.load(QStringLiteral("/cache/quorra"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.loads == 1; }, test::kFramesWaitMs));
    // Both waiting tasks end only after this finish message, and both end true.
    engine.finish();
    EXPECT_TRUE(test::await(std::move(first)));
    EXPECT_TRUE(test::await(std::move(second)));
    EXPECT_EQ(engine.cacheDir, "/cache/quorra");

    // Later calls end at once; a second finish changes nothing.
    engine.finish();
    // Once a load has succeeded, a later load ends true at once without sending again, as loads ==
    // 1 confirms.
    EXPECT_TRUE(test::await(transpose.load(QStringLiteral("/cache/quorra"))));
    EXPECT_EQ(engine.loads, 1);
}

TEST(ImageTranspose, ErrorReplyOrNoEngineFinishesWithFalseForEveryCaller) {
    {
        auto messenger = newMessenger();
        // After an error reply, both calls end false and only one LoadEngine goes out, so the
        // failure is kept rather than retried.
        FakeEngine engine(messenger, true);
        ImageTranspose transpose(messenger->app());
        EXPECT_FALSE(test::await(transpose.load(QStringLiteral("/cache/quorra"))));
        EXPECT_FALSE(test::await(transpose.load(QStringLiteral("/cache/quorra"))));
        EXPECT_EQ(engine.loads, 1);
    }
    // No FakeEngine is attached to this messenger, so nothing answers the channel and the load
    // ends false.
    auto messenger = newMessenger();
    ImageTranspose transpose(messenger->app());
    EXPECT_FALSE(test::await(transpose.load(QStringLiteral("/cache/quorra"))));
}

TEST(ImageTranspose, AnEngineThatNeverFinishesEndsTheWaitAtItsLimit) {
    auto messenger = newMessenger();
    FakeEngine engine(messenger);
    // The second argument limits the wait for the finish to 300 ms.
    ImageTranspose transpose(messenger->app(), 300ms);
    EXPECT_FALSE(test::await(transpose.load(QStringLiteral("/cache/quorra"))));
    // A finish arriving after the limit is still handled, but the result stays false: the next
    // load ends false without a second LoadEngine.
    engine.finish();
    ASSERT_TRUE(sentMessagesHandled());
    EXPECT_FALSE(test::await(transpose.load(QStringLiteral("/cache/quorra"))));
    EXPECT_EQ(engine.loads, 1);
}

TEST(ImageTranspose, StandInEngineMakesTheCacheFolderAndFinishes) {
    test::TempPrefix prefix;
    QTemporaryDir pluginFolder;
    // Links the built plugin into an otherwise empty folder, so the host runner loads from that
    // folder alone.
    ASSERT_TRUE(QFile::link(QStringLiteral(STELO_BINARY_DIR "/bin/video_output_plugin.so"),
                            pluginFolder.filePath(QStringLiteral("video_output_plugin.so"))));
    auto messenger = newMessenger();
    const HostRunner runner(pluginFolder.path(), messenger, engine::HostServices{});
    // The third entry of loads() must report Loaded; otherwise its detail text is printed.
    ASSERT_EQ(runner.loads()[2].second.result, engine::PluginLoadResult::Loaded)
        << runner.loads()[2].second.detail;

    const QString cacheDir = PlayerManager::engineCacheDir();
    // The cache folder lies under the temporary prefix's C drive, so the engine creates it inside
    // the test's own tree.
    EXPECT_EQ(cacheDir, prefix.driveC() + QStringLiteral("/ProgramData/quorra"));
    ImageTranspose transpose(messenger->app());
    EXPECT_TRUE(test::await(transpose.load(cacheDir)));
    // The engine behind the loaded plugin must have created the folder by the time the load ends
    // true.
    EXPECT_TRUE(QDir(cacheDir).exists());
}

} // namespace
} // namespace stelo
