// The application's end of the video-output channel, against a plugin end played by the test on
// the process's real messenger: the output's creation and the maps a video surface sends.

#include "engine/method_codec.h"
#include "engine_bridge/host_messenger.h"
#include "support/eventually.h"
#include "ui/widget/video/video_controller.h"
#include "ui/widget/video/windows_video_body_state.h"
#include "ui/widget/zcontainer/z_container_manager.h"
#include "utils/media/player_binding.h"

#include "support/await.h"
#include "support/temp_log_folder.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// The plugin's end of "com.tessmark/video_output".
class FakeVideoOutputPlugin {
public:
    // Announce replies to Create and then sends the texture's Resize. Refuse answers Create with
    // an error envelope. StaySilent replies but never sends a Resize, so the application waits for
    // a texture that does not come.
    enum class Mode { Announce, Refuse, StaySilent };

    // Takes over the channel's handler on the process-wide plugin messenger. Every message is
    // recorded, even one that fails to decode; such a message is kept with an empty method name,
    // so counts by method skip it.
    FakeVideoOutputPlugin() {
        hostMessenger()->plugins()->setMessageHandler(
            kVideoOutputChannel.toStdString(),
            [this](std::span<const uint8_t> message, engine::Responder responder) {
                const auto call = engine::decodeMethodCall(message);
                calls.push_back({call ? call->method : std::string(),
                                 std::vector<uint8_t>(message.begin(), message.end()),
                                 call ? call->arguments : EncodableValue()});
                // Only Create is refused. Every other call, and Create in the other modes, gets an
                // empty success reply.
                if (call && call->method == "VideoOutputManager.Create" && mode == Mode::Refuse) {
                    responder.reply(
                        engine::encodeErrorEnvelope("VideoOutputManager.Create Invalid arguments", {}, {}));
                    return;
                }
                responder.reply(engine::encodeSuccessEnvelope({}));
                // The Resize goes out after the reply. The handle arrives as a decimal string and
                // is parsed back into the number that announce sends.
                if (call && call->method == "VideoOutputManager.Create" && mode == Mode::Announce) {
                    const std::string handle = *call->arguments.find("handle")->getIf<std::string>();
                    announce(std::stoll(handle), 7);
                }
            });
    }
    // Clears the handler so that no later message reaches a lambda whose captured this is already
    // destroyed; each test builds its own plugin.
    ~FakeVideoOutputPlugin() {
        hostMessenger()->plugins()->setMessageHandler(kVideoOutputChannel.toStdString(), {});
    }

    // Sends what a plugin sends once its texture exists: the handle, a texture id (7 in these
    // tests) and a 640 by 360 rectangle.
    static void announce(int64_t handle, int64_t textureId) {
        const EncodableMap rect{{"left", 0.0}, {"top", 0.0}, {"width", 640.0}, {"height", 360.0}};
        hostMessenger()->plugins()->send(
            kVideoOutputChannel.toStdString(),
            engine::encodeMethodCall(
                {"VideoOutput.Resize", EncodableMap{{"handle", handle}, {"id", textureId}, {"rect", rect}}}));
    }

    // The configuration maps of one method's calls, in the order they came.
    std::vector<EncodableValue> configurations(const std::string &method) const {
        std::vector<EncodableValue> maps;
        for (const Call &call : calls) {
            if (call.method == method) {
                // A call without a configuration adds an empty value, so the list keeps exactly
                // one entry per call of the method.
                const EncodableValue *configuration = call.arguments.find("configuration");
                maps.push_back(configuration != nullptr ? *configuration : EncodableValue());
            }
        }
        return maps;
    }

    int count(const std::string &method) const {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const Call &c) { return c.method == method; }));
    }
    // Scans from the end, so it returns the newest call's arguments, or nullptr when the method
    // never came. The pointer points into calls and stays valid only until calls grows.
    const EncodableValue *last(const std::string &method) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->method == method) {
                return &it->arguments;
            }
        }
        return nullptr;
    }

    struct Call {
        std::string method;
        // The bytes exactly as received, so the encoding can be compared byte for byte.
        std::vector<uint8_t> bytes;
        EncodableValue arguments;
    };
    std::vector<Call> calls;
    Mode mode = Mode::Announce;
};

// The standard codec by hand: a short string is type 7, its length, its UTF-8 bytes.
void text(std::vector<uint8_t> &out, const std::string &value) {
    // A single length byte covers only the short strings that the tests write.
    out.push_back(7);
    out.push_back(static_cast<uint8_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

VideoControllerConfiguration configuration() {
    // Width 640, height 360, hardware acceleration on, and a filter map. The expected bytes below
    // show that width and height go out as strings.
    return {640, 360, true, {{"video_filter", EncodableMap{{"fragment_glsl", "void main() {}"}}}}};
}

class VideoOutputChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An earlier test's window may have posted the end of its OpenGL context; it lands now, not
        // on this test's outputs.
        QCoreApplication::processEvents();
        // Binds the player library before any Player is built in the test body.
        initPlayerBinding();
    }
    void TearDown() override {
        // The wait limit is static and one test lowers it, so it is restored for every later test.
        NativeVideoController::setWaitLimit(NativeVideoController::kDefaultWaitLimit);
    }

    PlayerConfiguration m_silent{QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("error")};
};

TEST_F(VideoOutputChannelTest, CreateCarriesTheExactMapAndASecondOpeningReusesTheOutput) {
    FakeVideoOutputPlugin plugin;
    Player player(m_silent);
    VideoController first(&player, configuration());
    test::await(first.waitUntilFirstFrameRendered());
    EXPECT_EQ(first.textureId(), 7);

    ASSERT_EQ(plugin.count("VideoOutputManager.Create"), 1);
    // The handle travels over the channel as a decimal string, not as a number.
    const std::string handle = std::to_string(player.handle());
    // Expected bytes: the method name, then a map (type 13) of two entries, handle and
    // configuration. The configuration is a four-entry map in the order it was given, with true as
    // the single byte 1 and the filter as a one-entry map.
    std::vector<uint8_t> expected;
    text(expected, "VideoOutputManager.Create");
    expected.insert(expected.end(), {13, 2});
    text(expected, "handle");
    text(expected, handle);
    text(expected, "configuration");
    expected.insert(expected.end(), {13, 4});
    text(expected, "width");
    text(expected, "640");
    text(expected, "height");
    text(expected, "360");
    text(expected, "enableHardwareAcceleration");
    expected.push_back(1);
    text(expected, "video_filter");
    expected.insert(expected.end(), {13, 1});
    text(expected, "fragment_glsl");
    text(expected, "void main() {}");
    EXPECT_EQ(plugin.calls.front().bytes, expected);

    // A second controller on the same player sends no new Create and gets texture id 7 from the
    // existing output.
    VideoController second(&player, configuration());
    test::await(second.waitUntilFirstFrameRendered());
    EXPECT_EQ(plugin.count("VideoOutputManager.Create"), 1);
    EXPECT_EQ(second.textureId(), 7);

    // The filter attributes go out under the handle string, with the map exactly as given.
    test::await(second.setVideoFilterAttrbuties({{"scaleX", "1.0"}, {"edgeX", "0.5"}}));
    const EncodableValue *filter = plugin.last("VideoOutputManager.SetVideoFilterAttributes");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(
        *filter,
        (EncodableValue(EncodableMap{{"handle", handle},
                                     {"configuration", EncodableMap{{"scaleX", "1.0"}, {"edgeX", "0.5"}}}})));
}

TEST_F(VideoOutputChannelTest, FailedCreationIsNotKeptAndTheNextSurfaceTriesAgain) {
    FakeVideoOutputPlugin plugin;
    // Refuse makes Create fail, and the failure reaches the controller's wait as
    // std::runtime_error.
    plugin.mode = FakeVideoOutputPlugin::Mode::Refuse;
    Player player(m_silent);
    VideoController refused(&player, configuration());
    EXPECT_THROW(test::await(refused.waitUntilFirstFrameRendered()), std::runtime_error);
    // The refused output is not registered under the player's handle. Later calls on it throw
    // without sending anything to the plugin.
    EXPECT_EQ(NativeVideoController::find(player.handle()), nullptr);
    EXPECT_THROW(test::await(refused.setTransposeAttrbuties({{"support_transpose", false}})),
                 std::runtime_error);
    EXPECT_EQ(plugin.count("VideoOutputManager.SetTransposeAttributes"), 0);

    // A new controller on the same player then sends a fresh Create, the second one, and this time
    // it is registered.
    plugin.mode = FakeVideoOutputPlugin::Mode::Announce;
    VideoController retried(&player, configuration());
    test::await(retried.waitUntilFirstFrameRendered());
    EXPECT_EQ(plugin.count("VideoOutputManager.Create"), 2);
    EXPECT_NE(NativeVideoController::find(player.handle()), nullptr);
}

TEST_F(VideoOutputChannelTest, TextureWaitEndsAtItsLimitAndPlaybackIsNotHeldBack) {
    FakeVideoOutputPlugin plugin;
    plugin.mode = FakeVideoOutputPlugin::Mode::StaySilent;
    // The limit is 300 ms so the test does not sit through the default wait; TearDown restores it.
    NativeVideoController::setWaitLimit(std::chrono::milliseconds(300));
    Player player(m_silent);
    VideoController silent(&player, configuration());
    bool opened = false;
    // The lambda is called at once, so the coroutine runs until player.open first suspends. opened
    // stays false as long as the open is held back.
    auto open = [&]() -> QCoro::Task<> {
        co_await player.open({{}, 0});
        opened = true;
    }();
    EXPECT_FALSE(opened) << "opening waits while the output is being made";
    // With no Resize coming, waitUntilCreated throws once the limit passes and nothing is
    // registered. The held open then completes within kFramesWaitMs.
    EXPECT_THROW(test::await(silent.waitUntilCreated()), std::runtime_error);
    EXPECT_EQ(NativeVideoController::find(player.handle()), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, test::kFramesWaitMs));
}

TEST_F(VideoOutputChannelTest, ReleasingThePlayerDisposesItsOutput) {
    FakeVideoOutputPlugin plugin;
    qint64 handle = 0;
    {
        Player player(m_silent);
        handle = player.handle();
        VideoController controller(&player, configuration());
        test::await(controller.waitUntilCreated());
    }
    // Dispose arrives asynchronously, so the test waits for it instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return plugin.count("VideoOutputManager.Dispose") == 1; },
                                test::kFramesWaitMs));
    // Dispose carries only the handle string, and afterwards no controller is found under that
    // handle.
    EXPECT_EQ(*plugin.last("VideoOutputManager.Dispose"),
              (EncodableValue(EncodableMap{{"handle", std::to_string(handle)}})));
    EXPECT_EQ(NativeVideoController::find(handle), nullptr);
}

// The five uniforms in the order the shader builds them; every value travels as a string.
EncodableMap uniforms(const char *scaleX, const char *scaleY, const char *edgeX, const char *translateX,
                      const char *translateY) {
    return {{"scaleX", scaleX},
            {"scaleY", scaleY},
            {"edgeX", edgeX},
            {"translateX", translateX},
            {"translateY", translateY}};
}

// A transpose map with the switch on. Only transpose_to_3d varies between steps, and both percents
// are the string "1.0".
EncodableMap transpose(bool to3d) {
    return {{"support_transpose", true},
            {"transpose_to_3d", to3d},
            {"parax_percent", "1.0"},
            {"zero_panel_percent", "1.0"}};
}

// Counts the lines containing text in today's main log of the temporary folder, so counts taken
// before and after a step can be compared.
int linesWith(const test::TempLogFolder &logs, const QString &text) {
    return static_cast<int>(logs.todayLines(QStringLiteral("main")).filter(text).size());
}

// A 3D video with z on, z off, a change to a 2D video, z on again (2D turned into 3D), and the
// surface's end: each step re-sends both maps, and the end sends only the switch-off.
TEST_F(VideoOutputChannelTest, TheSurfaceSendsTheMapsOfItsVideoAndTheZSwitchAndSwitchesOffOnce) {
    const test::TempLogFolder logs;
    FakeVideoOutputPlugin plugin;
    Player player(m_silent);
    ZContainerManager &z = ZContainerManager::getInstance();
    // ZContainerManager is a single process-wide instance, so z is switched off first to start
    // from a known state whatever an earlier test left.
    z.setEnableZ(false);
    const QVariantMap deep{
        {"id", 1}, {"is3D", true}, {"videoWidth", 3840}, {"videoHeight", 1080}, {"spliceType", "full"}};
    const QVariantMap flat{{"id", 2}, {"is3D", false}, {"videoWidth", 1440}, {"videoHeight", 1080}};
    auto surface = std::make_unique<WindowsVideoBodyState>();
    surface->setMedia(deep);
    surface->setPlayer(&player);
    surface->setViewWidth(1920);
    surface->setViewHeight(1080);
    // By this point media, player and view size are all set, and the first round of maps follows.
    // The media is a 3840 by 1080 full side-by-side video in a 1920 by 1080 view.
    surface->componentComplete();
    EXPECT_TRUE(z.enableZ()) << "a 3D video turns z on";

    const std::string filterMethod = "VideoOutputManager.SetVideoFilterAttributes";
    const std::string transposeMethod = "VideoOutputManager.SetTransposeAttributes";
    // Waits until the transpose count reaches rounds, then checks the filter count without
    // waiting. Each round's filter map must therefore have arrived no later than its transpose
    // map.
    const auto sent = [&](int rounds) {
        return QTest::qWaitFor([&] { return plugin.count(transposeMethod) == rounds; },
                               test::kFramesWaitMs) &&
               plugin.count(filterMethod) == rounds;
    };
    ASSERT_TRUE(sent(1));
    z.setEnableZ(false);
    ASSERT_TRUE(sent(2));
    surface->setMedia(flat);
    ASSERT_TRUE(sent(3));
    EXPECT_FALSE(z.enableZ()) << "a 2D video turns z off";
    z.setEnableZ(true);
    ASSERT_TRUE(sent(4));

    // Round 1 is the 3D video with z on: 3D uniforms, edgeX 1.0. Round 2 is z off: that video's 2D
    // uniforms with edgeX 0.5. Rounds 3 and 4 carry the 4:3 video's 2D uniforms, the same numbers
    // as in the shader test. Only round 4, a 2D video with z on, asks for transpose to 3D.
    const std::vector<EncodableValue> expectedFilters{
        uniforms("1.0", "1.0", "1.0", "0.0", "0.0"),
        uniforms("1.0", "1.0", "0.5", "0.0", "0.0"),
        uniforms("1.3333333333333333", "1.0", "1.0", "-0.16666666666666666", "0.0"),
        uniforms("1.3333333333333333", "1.0", "1.0", "-0.16666666666666666", "0.0"),
    };
    const std::vector<EncodableValue> expectedTransposes{transpose(false), transpose(false), transpose(false),
                                                         transpose(true)};
    EXPECT_EQ(plugin.configurations(filterMethod), expectedFilters);
    EXPECT_EQ(plugin.configurations(transposeMethod), expectedTransposes);

    const QString globalOpen = QStringLiteral("globalOpen called before init");
    const QString zChange = QStringLiteral("_onEnableZChange");
    // Counted before the reset, because the log already holds lines from the earlier steps.
    const int globalOpensBefore = linesWith(logs, globalOpen);
    const int zChangesBefore = linesWith(logs, zChange);
    // Destroying the surface is expected to send a fifth transpose map holding only
    // support_transpose false, and to leave z off.
    surface.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return plugin.count(transposeMethod) == 5; }, test::kFramesWaitMs));
    EXPECT_EQ(plugin.configurations(transposeMethod).back(),
              (EncodableValue(EncodableMap{{"support_transpose", false}})));
    EXPECT_FALSE(z.enableZ());
    EXPECT_EQ(linesWith(logs, globalOpen), globalOpensBefore + 1) << "one globalOpen(false)";
    EXPECT_EQ(linesWith(logs, zChange), zChangesBefore) << "the surface's own switch-off does not come back";
}

} // namespace
} // namespace stelo
