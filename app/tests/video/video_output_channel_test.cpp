// The application's end of the video-output channel, against a plugin end played by the test on
// the process's real messenger.

#include "engine/method_codec.h"
#include "engine_bridge/host_messenger.h"
#include "ui/widget/video/video_controller.h"
#include "utils/media/player_binding.h"

#include "support/await.h"

#include <QTest>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// The plugin's end of "com.tessmark/video_output".
class FakeVideoOutputPlugin {
public:
    enum class Mode { Announce, Refuse, StaySilent };

    FakeVideoOutputPlugin() {
        hostMessenger()->plugins()->setMessageHandler(
            kVideoOutputChannel.toStdString(),
            [this](std::span<const uint8_t> message, engine::Responder responder) {
                const auto call = engine::decodeMethodCall(message);
                calls.push_back({call ? call->method : std::string(),
                                 std::vector<uint8_t>(message.begin(), message.end()),
                                 call ? call->arguments : EncodableValue()});
                if (call && call->method == "VideoOutputManager.Create" && mode == Mode::Refuse) {
                    responder.reply(
                        engine::encodeErrorEnvelope("VideoOutputManager.Create Invalid arguments", {}, {}));
                    return;
                }
                responder.reply(engine::encodeSuccessEnvelope({}));
                if (call && call->method == "VideoOutputManager.Create" && mode == Mode::Announce) {
                    const std::string handle = *call->arguments.find("handle")->getIf<std::string>();
                    announce(std::stoll(handle), 7);
                }
            });
    }
    ~FakeVideoOutputPlugin() {
        hostMessenger()->plugins()->setMessageHandler(kVideoOutputChannel.toStdString(), {});
    }

    static void announce(int64_t handle, int64_t textureId) {
        const EncodableMap rect{{"left", 0.0}, {"top", 0.0}, {"width", 640.0}, {"height", 360.0}};
        hostMessenger()->plugins()->send(
            kVideoOutputChannel.toStdString(),
            engine::encodeMethodCall(
                {"VideoOutput.Resize", EncodableMap{{"handle", handle}, {"id", textureId}, {"rect", rect}}}));
    }

    int count(const std::string &method) const {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const Call &c) { return c.method == method; }));
    }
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
        std::vector<uint8_t> bytes;
        EncodableValue arguments;
    };
    std::vector<Call> calls;
    Mode mode = Mode::Announce;
};

// The standard codec by hand: a short string is type 7, its length, its UTF-8 bytes.
void text(std::vector<uint8_t> &out, const std::string &value) {
    out.push_back(7);
    out.push_back(static_cast<uint8_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

VideoControllerConfiguration configuration() {
    return {640, 360, true, {{"video_filter", EncodableMap{{"fragment_glsl", "void main() {}"}}}}};
}

class VideoOutputChannelTest : public ::testing::Test {
protected:
    void SetUp() override { initPlayerBinding(); }
    void TearDown() override {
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
    const std::string handle = std::to_string(player.handle());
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

    VideoController second(&player, configuration());
    test::await(second.waitUntilFirstFrameRendered());
    EXPECT_EQ(plugin.count("VideoOutputManager.Create"), 1);
    EXPECT_EQ(second.textureId(), 7);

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
    plugin.mode = FakeVideoOutputPlugin::Mode::Refuse;
    Player player(m_silent);
    VideoController refused(&player, configuration());
    EXPECT_THROW(test::await(refused.waitUntilFirstFrameRendered()), std::runtime_error);
    EXPECT_EQ(NativeVideoController::find(player.handle()), nullptr);
    EXPECT_THROW(test::await(refused.setTransposeAttrbuties({{"support_transpose", false}})),
                 std::runtime_error);
    EXPECT_EQ(plugin.count("VideoOutputManager.SetTransposeAttributes"), 0);

    plugin.mode = FakeVideoOutputPlugin::Mode::Announce;
    VideoController retried(&player, configuration());
    test::await(retried.waitUntilFirstFrameRendered());
    EXPECT_EQ(plugin.count("VideoOutputManager.Create"), 2);
    EXPECT_NE(NativeVideoController::find(player.handle()), nullptr);
}

TEST_F(VideoOutputChannelTest, TextureWaitEndsAtItsLimitAndPlaybackIsNotHeldBack) {
    FakeVideoOutputPlugin plugin;
    plugin.mode = FakeVideoOutputPlugin::Mode::StaySilent;
    NativeVideoController::setWaitLimit(std::chrono::milliseconds(300));
    Player player(m_silent);
    VideoController silent(&player, configuration());
    bool opened = false;
    auto open = [&]() -> QCoro::Task<> {
        co_await player.open({{}, 0});
        opened = true;
    }();
    EXPECT_FALSE(opened) << "opening waits while the output is being made";
    EXPECT_THROW(test::await(silent.waitUntilCreated()), std::runtime_error);
    EXPECT_EQ(NativeVideoController::find(player.handle()), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 2000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return plugin.count("VideoOutputManager.Dispose") == 1; }, 2000));
    EXPECT_EQ(*plugin.last("VideoOutputManager.Dispose"),
              (EncodableValue(EncodableMap{{"handle", std::to_string(handle)}})));
    EXPECT_EQ(NativeVideoController::find(handle), nullptr);
}

} // namespace
} // namespace stelo
