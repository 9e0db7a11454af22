// The application's side of the monitor's channels against a stand-in plugin on the messenger:
// what addGame sends, how its failures come back, and how status messages are read.

#include "playwatch/method_channel_playwatch.h"
#include "playwatch/playwatch.h"
#include "support/eventually.h"

#include "engine/event_channel.h"
#include "engine/method_channel.h"

#include "playwatch/fake_event_plugin.h"
#include "support/await.h"
#include "support/scoped_playwatch.h"
#include "support/test_messenger.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace stelo {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// The call carries the platform as a 32-bit integer and the keys in the order platform, gameId,
// exeName, with an empty exeName sent as an empty string.
TEST(PlaywatchClient, AddGameSendsPlatformAsInt32WithTheKeysInOrder) {
    test::TestMessenger messenger;
    std::optional<engine::MethodCall> received;
    engine::MethodChannel(messenger->plugins(), "playwatch")
        .setMethodCallHandler([&](const auto &call, auto result) {
            received = call;
            result->success();
        });
    MethodChannelPlaywatch client(messenger->app());
    test::await(client.addGame(1, QStringLiteral("steam_570"), QString()));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->method, "addGame");
    EXPECT_EQ(received->arguments, EncodableValue(EncodableMap{
                                       {"platform", int32_t{1}}, {"gameId", "steam_570"}, {"exeName", ""}}));
}

TEST(PlaywatchClient, AddGameFailsWithThePluginsErrorOrAMissingPlugin) {
    struct Case {
        const char *name;
        std::function<void(std::unique_ptr<engine::MethodResult>)> answer; // empty: no plugin
        QString code;
    };
    // Each row gives the error code addGame throws: the plugin's error text, "not-implemented", or
    // the messenger's no-handler code when no plugin is registered.
    const Case cases[] = {
        {"error reply", [](auto result) { result->error("AddGame Invalid arguments"); },
         QStringLiteral("AddGame Invalid arguments")},
        {"not implemented", [](auto result) { result->notImplemented(); }, QStringLiteral("not-implemented")},
        {"no plugin", {}, QString::fromLatin1(engine::kNoHandlerError)},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        test::TestMessenger messenger;
        if (row.answer) {
            engine::MethodChannel(messenger->plugins(), "playwatch")
                .setMethodCallHandler([&](const auto &, auto result) { row.answer(std::move(result)); });
        }
        MethodChannelPlaywatch client(messenger->app());
        try {
            test::await(client.addGame(2, QStringLiteral("vortia_1"), QStringLiteral("Game.exe")));
            // Reaching this line means addGame returned without throwing.
            ADD_FAILURE() << "addGame did not fail";
        } catch (const PlaywatchError &error) {
            EXPECT_EQ(error.code(), row.code);
        }
    }
}

using test::FakeEventPlugin;

// Builds one valid status message for vortia_1; state and timestamp can be replaced per case.
EncodableValue status(EncodableValue state, EncodableValue timestamp = "2024-05-06 07:08:09") {
    return EncodableMap{{"platform", int32_t{2}},
                        {"gameId", "vortia_1"},
                        {"state", std::move(state)},
                        {"processId", int32_t{4242}},
                        {"timestamp", std::move(timestamp)}};
}

EncodableValue without(const EncodableValue &map, const char *key) {
    // The map is copied, so the shared valid message is left unchanged.
    EncodableMap copy = *map.getIf<EncodableMap>();
    std::erase_if(copy, [&](const auto &entry) { return entry.first == EncodableValue(key); });
    return copy;
}

EncodableValue with(const EncodableValue &map, const char *key, EncodableValue value) {
    EncodableMap copy = *map.getIf<EncodableMap>();
    // Only an existing key is replaced; a missing key is not added.
    for (auto &entry : copy) {
        if (entry.first == EncodableValue(key)) {
            entry.second = std::move(value);
        }
    }
    return copy;
}

TEST(PlaywatchClient, StatusMessagesAreReadAndBadOnesReachTheListenerAsErrors) {
    test::TestMessenger messenger;
    auto sink = std::make_shared<std::unique_ptr<engine::EventSink>>();
    engine::EventChannel(messenger->plugins(), "playwatch/event")
        .setStreamHandler(std::make_unique<FakeEventPlugin>(sink));
    MethodChannelPlaywatch client(messenger->app());
    GameStatusStream *stream = client.onAllGameStatusStream();
    EXPECT_EQ(client.onAllGameStatusStream(), stream) << "one shared stream";
    std::vector<GameStatusMap> received;
    QStringList errors;
    QObject::connect(stream, &GameStatusStream::statusReceived,
                     [&](const GameStatusMap &m) { received.push_back(m); });
    QObject::connect(stream, &GameStatusStream::errorReceived, [&](const QString &e) { errors.append(e); });
    // The sink is set only once the client listens on the event channel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return *sink != nullptr; }, test::kFramesWaitMs));

    const EncodableValue good = status(int32_t{4});
    // Each of these 13 messages must raise exactly one error: a list rather than a map, non-string
    // keys, an entry that is not a map, states 7, -1 or "4", a missing or mistyped field, an
    // unreadable or missing timestamp, or a single bad entry, which rejects the valid entry in the
    // same message.
    const EncodableValue bad[] = {
        EncodableValue(engine::EncodableList{good}),
        EncodableMap{{int32_t{1}, good}},
        EncodableMap{{"vortia_1", "not a map"}},
        EncodableMap{{"vortia_1", EncodableMap{{int32_t{1}, int32_t{2}}}}},
        EncodableMap{{"vortia_1", status(int32_t{7})}},
        EncodableMap{{"vortia_1", status(int32_t{-1})}},
        EncodableMap{{"vortia_1", status("4")}},
        EncodableMap{{"vortia_1", without(good, "platform")}},
        EncodableMap{{"vortia_1", with(good, "gameId", int32_t{1})}},
        EncodableMap{{"vortia_1", with(good, "processId", "4242")}},
        EncodableMap{{"vortia_1", status(int32_t{4}, "yesterday")}},
        EncodableMap{{"vortia_1", without(good, "timestamp")}},
        EncodableMap{{"steam_570", good}, {"vortia_1", status(int32_t{9})}},
    };
    // Messages are sent from another thread, the way the monitor would send them; the test joins
    // it before waiting for delivery.
    std::thread monitor([&] {
        for (const auto &message : bad) {
            (*sink)->success(message);
        }
        // Accepted: a 64-bit platform and no "processId"; the keys keep the message's order.
        (*sink)->success(
            EncodableMap{{"vortia_1", good},
                         {"epic_2", with(without(status(int32_t{5}), "processId"), "platform", int64_t{3})},
                         {"a_3", status(int32_t{0}, "2024-05-06T07:08:10")}});
    });
    monitor.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, test::kFramesWaitMs));
    // Each bad message counts once, and on failure the error texts are printed.
    EXPECT_EQ(errors.size(), static_cast<qsizetype>(std::size(bad)))
        << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(received.size(), 1u);
    const GameStatusMap &statuses = received.front();
    ASSERT_EQ(statuses.size(), 3);
    EXPECT_EQ(statuses[0].first, QStringLiteral("vortia_1"));
    EXPECT_EQ(statuses[0].second.state, GameState::gameRunning);
    EXPECT_EQ(statuses[0].second.timestamp, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXPECT_EQ(statuses[1].first, QStringLiteral("epic_2"));
    EXPECT_EQ(statuses[1].second.state, GameState::gameExited);
    EXPECT_EQ(statuses[2].second.state, GameState::notStarted);
    // A timestamp with the 'T' separator is read too.
    EXPECT_EQ(statuses[2].second.timestamp, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10)));
}

TEST(PlaywatchClient, GameStateTextForm) {
    const std::pair<GameState, const char *> cases[] = {
        {GameState::notStarted, "GameState.notStarted"},
        {GameState::platformStarting, "GameState.platformStarting"},
        {GameState::platformRunning, "GameState.platformRunning"},
        {GameState::gameStarting, "GameState.gameStarting"},
        {GameState::gameRunning, "GameState.gameRunning"},
        {GameState::gameExited, "GameState.gameExited"},
    };
    for (const auto &[state, text] : cases) {
        EXPECT_EQ(toString(state), QString::fromLatin1(text));
        // The index round-trips for all six states, 0 to 5.
        EXPECT_EQ(gameStateFromIndex(static_cast<int>(state)), state);
    }
    // Index 6 is past the last state, so no state is returned.
    EXPECT_EQ(gameStateFromIndex(6), std::nullopt);
}

// Records each addGame call as text and hands out its own stream, so the facade's forwarding can
// be checked.
class FakePlaywatch final : public PlaywatchPlatform {
public:
    QCoro::Task<> addGame(int platform, QString gameId, QString exeName) override {
        calls.append(QStringLiteral("%1 %2 %3").arg(platform).arg(gameId, exeName));
        co_return;
    }
    GameStatusStream *onAllGameStatusStream() override { return &stream; }

    QStringList calls;
    GameStatusStream stream;
};

TEST(PlaywatchClient, TheFacadeUsesTheImplementationInPlace) {
    PlaywatchPlatform *const original = &PlaywatchPlatform::instance();
    // By default the instance is the method-channel implementation.
    EXPECT_NE(dynamic_cast<MethodChannelPlaywatch *>(original), nullptr);
    {
        auto fake = std::make_unique<FakePlaywatch>();
        FakePlaywatch *inPlace = fake.get();
        // ScopedPlaywatch installs the fake while it lives and takes ownership of it.
        const test::ScopedPlaywatch scoped(std::move(fake));
        test::await(Playwatch().addGame(3, QStringLiteral("epic_Fortune"), QStringLiteral("Fortune.exe")));
        EXPECT_EQ(inPlace->calls, QStringList{QStringLiteral("3 epic_Fortune Fortune.exe")});
        EXPECT_EQ(Playwatch().onAllGameStatusStream(), &inPlace->stream);
        // Installing a null instance throws and leaves the fake in place.
        EXPECT_THROW(PlaywatchPlatform::setInstance(nullptr), std::invalid_argument);
    }
    // Once the scope ends, the first instance is back.
    EXPECT_EQ(&PlaywatchPlatform::instance(), original);
}

} // namespace
} // namespace stelo
