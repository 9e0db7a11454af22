// The registry around the state machine: registering, re-registering, listening late, and the
// lines the monitor traces. Ticks are driven by the test.

#include "game_monitor.h"
#include "game_state.h"
#include "monitor_fakes.h"

#include <gtest/gtest.h>

#include <regex>

namespace playwatch::test {
namespace {

using stelo::engine::EncodableMap;
using stelo::engine::EncodableValue;

EncodableValue addGameArguments(int32_t platform, const std::string &gameId, const std::string &exeName) {
    return EncodableMap{{"platform", platform}, {"gameId", gameId}, {"exeName", exeName}};
}

// Gives the int32 "state" of a game in a status map or event, or -1 when the game has no entry; a
// found entry is expected to hold that field.
int32_t stateIn(const EncodableValue &statusMap, const std::string &gameId) {
    const EncodableValue *entry = statusMap.find(EncodableValue(gameId));
    if (!entry) {
        return -1;
    }
    return *entry->find(EncodableValue("state"))->getIf<int32_t>();
}

class GameMonitorTest : public testing::Test {
protected:
    // Moves the fake clock to an absolute second rather than by a step, then runs exactly one
    // tick; the tests pass seconds in rising order.
    void tickAt(int seconds) {
        clock->set(std::chrono::seconds(seconds));
        monitor.RunTick();
    }

    // Declared first, so it is built before the monitor and destroyed after it, and catches every
    // line the monitor traces.
    TraceCapture traces;
    std::shared_ptr<FakeProbes> probes = std::make_shared<FakeProbes>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    // Empty until a test sets a sink, so ticks before that send no events.
    std::shared_ptr<EventSinkSlot> sinks = std::make_shared<EventSinkSlot>();
    std::shared_ptr<EventRecorder> recorder = std::make_shared<EventRecorder>();
    // With manualTicks, state moves only on tickAt or RunTick, so each check sees a known number
    // of ticks.
    GameMonitor monitor{sinks, probes, clock, {.manualTicks = true}};
};

TEST_F(GameMonitorTest, StatusMapListsEveryGameInKeyOrderWithExactKinds) {
    // An empty registry still yields a map value, not a null one.
    EXPECT_EQ(monitor.BuildStatusMap(), EncodableValue(EncodableMap{}));
    ASSERT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_STEAM, "steam_570", "")));
    ASSERT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_EPIC, "epic_B", "b.exe")));
    // The mixed case makes byte order differ from case-blind order, which would put epic_B first.
    ASSERT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_VORTIA, "Vortia_9", "v.exe")));

    const EncodableValue statusMap = monitor.BuildStatusMap();
    const auto *statuses = statusMap.getIf<EncodableMap>();
    ASSERT_NE(statuses, nullptr);
    ASSERT_EQ(statuses->size(), 3u);
    // Byte order: upper case before lower case.
    EXPECT_EQ(statuses->at(0).first, EncodableValue("Vortia_9"));
    EXPECT_EQ(statuses->at(1).first, EncodableValue("epic_B"));
    EXPECT_EQ(statuses->at(2).first, EncodableValue("steam_570"));

    const auto *entry = statuses->at(2).second.getIf<EncodableMap>();
    ASSERT_NE(entry, nullptr);
    // The fields come in the fixed order BuildStatusEntry writes them.
    ASSERT_EQ(entry->size(), 5u);
    EXPECT_EQ(entry->at(0), std::make_pair(EncodableValue("platform"), EncodableValue(int32_t{1})));
    EXPECT_EQ(entry->at(1), std::make_pair(EncodableValue("gameId"), EncodableValue("steam_570")));
    EXPECT_EQ(entry->at(2), std::make_pair(EncodableValue("state"), EncodableValue(int32_t{0})));
    EXPECT_EQ(entry->at(3), std::make_pair(EncodableValue("processId"), EncodableValue(int32_t{0})));
    EXPECT_EQ(entry->at(4).first, EncodableValue("timestamp"));
    const auto *timestamp = entry->at(4).second.getIf<std::string>();
    ASSERT_NE(timestamp, nullptr);
    // Only the shape is checked, because the timestamp comes from the real wall clock, which the
    // fake clock does not drive.
    EXPECT_TRUE(std::regex_match(*timestamp, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << *timestamp;
}

TEST_F(GameMonitorTest, AddingAKnownGameChangesNothing) {
    ASSERT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_VORTIA, "vortia_1", "a.exe")));
    // Only the launcher runs, not a.exe, so tick 0 moves the game to PLATFORM_RUNNING.
    probes->setProcesses({{u"Vortia.exe", 10}});
    tickAt(0);
    // Same key, other values, even without "exeName": nothing more is read.
    EXPECT_TRUE(monitor.AddGame(EncodableMap{{"gameId", "vortia_1"}, {"platform", int32_t{3}}}));
    const EncodableValue statuses = monitor.BuildStatusMap();
    const auto *entry = statuses.find(EncodableValue("vortia_1"));
    // Platform stays 2 although the second call passed 3, and the state reached in tick 0
    // survives.
    EXPECT_EQ(*entry->find(EncodableValue("platform")), EncodableValue(int32_t{2}));
    EXPECT_EQ(*entry->find(EncodableValue("state")), EncodableValue(int32_t{PLATFORM_RUNNING}));
    // The duplicate shows up only as this trace line, while AddGame still returned true.
    EXPECT_NE(traces.text().find("addGame gameId exist: vortia_1\n"), std::string::npos);
}

TEST_F(GameMonitorTest, InvalidArgumentsRegisterNothing) {
    // In order: a null value, a list, no gameId, an int32 gameId, no platform, no exeName, and a
    // null exeName; each fails on its own.
    const EncodableValue cases[] = {
        EncodableValue(),
        EncodableValue(stelo::engine::EncodableList{"vortia_1"}),
        EncodableMap{{"platform", int32_t{2}}, {"exeName", "a.exe"}},
        EncodableMap{{"gameId", int32_t{5}}, {"platform", int32_t{2}}, {"exeName", "a.exe"}},
        EncodableMap{{"gameId", "vortia_1"}, {"exeName", "a.exe"}},
        EncodableMap{{"gameId", "vortia_1"}, {"platform", int32_t{2}}},
        EncodableMap{{"gameId", "vortia_1"}, {"platform", int32_t{2}}, {"exeName", EncodableValue()}},
    };
    for (const auto &arguments : cases) {
        EXPECT_FALSE(monitor.AddGame(arguments));
    }
    EXPECT_EQ(monitor.BuildStatusMap(), EncodableValue(EncodableMap{}));
    EXPECT_FALSE(monitor.isMonitoring());
}

TEST_F(GameMonitorTest, PlatformOfAnotherKindIsIgnored) {
    // A platform of the wrong kind, even an int64 1, is accepted and stored as 0, whereas a
    // missing platform is rejected above.
    ASSERT_TRUE(monitor.AddGame(EncodableMap{{"platform", "1"}, {"gameId", "steam_570"}, {"exeName", ""}}));
    ASSERT_TRUE(
        monitor.AddGame(EncodableMap{{"platform", int64_t{1}}, {"gameId", "steam_440"}, {"exeName", ""}}));
    const EncodableValue statuses = monitor.BuildStatusMap();
    for (const char *key : {"steam_570", "steam_440"}) {
        EXPECT_EQ(*statuses.find(EncodableValue(key))->find(EncodableValue("platform")),
                  EncodableValue(int32_t{0}));
    }
}

TEST_F(GameMonitorTest, WritesTheRegistrationTraceLines) {
    ASSERT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_EPIC, "epic_Fortune", "Fortune Ünï.exe")));
    ASSERT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_STEAM, "steam_570", "")));
    // Only the first registration starts the loop, so only it traces "begin: 1", the add-to-list
    // line and StartMonitoring. Both lastStateChange lines show the same fake-clock count, and the
    // non-ASCII name is traced as given.
    const std::string expected = "addGame gameId: epic_Fortune\n"
                                 "addGame gameId add to list: epic_Fortune\n"
                                 "addGame platform: 3\n"
                                 "addGame exeName: Fortune Ünï.exe\n"
                                 "addGame lastStateChange: " +
                                 std::to_string(clock->now().time_since_epoch().count()) +
                                 "\n"
                                 "addGame begin: 1\n"
                                 "StartMonitoring is_monitoring_: 1\n"
                                 "addGame gameId: steam_570\n"
                                 "addGame platform: 1\n"
                                 "addGame exeName: \n"
                                 "addGame lastStateChange: " +
                                 std::to_string(clock->now().time_since_epoch().count()) +
                                 "\n"
                                 "addGame begin: 0\n";
    EXPECT_EQ(traces.text(), expected);
}

// Changes made while nobody listened are not announced later on their own, but the next event
// lists every game as it is now; the Steam hold-back compares with the last event really sent.
TEST_F(GameMonitorTest, ListeningLateGetsTheWholeCurrentPicture) {
    // Both launchers and the Vortia game run from the first tick, and app 570's registry value
    // reads 1 throughout.
    probes->setProcesses({{u"Steam.exe", 1}, {u"Vortia.exe", 2}, {u"v.exe", 3}});
    probes->setDword("Software\\Valve\\Steam\\Apps\\570", 1);
    ASSERT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_STEAM, "steam_570", "")));
    ASSERT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_VORTIA, "vortia_9", "v.exe")));
    for (int second = 0; second <= 4; ++second) {
        tickAt(second);
    }
    EXPECT_EQ(recorder->count(), 0u);

    sinks->set(sinkTo(recorder));
    tickAt(5); // Steam reaches GAME_RUNNING; its GAME_STARTING was never announced
    // In a listening run, Steam's GAME_RUNNING at second 5 is held back, being 4 s after its
    // GAME_STARTING event; here that event was never sent, so this one goes out.
    ASSERT_EQ(recorder->count(), 1u);
    const EncodableValue event = recorder->event(0).value;
    EXPECT_EQ(stateIn(event, "steam_570"), GAME_RUNNING);
    // The same event also carries the Vortia game, still GAME_STARTING at second 5, though none of
    // its changes was sent before.
    EXPECT_EQ(stateIn(event, "vortia_9"), GAME_STARTING);
    EXPECT_EQ(recorder->channels(), std::vector<std::string>{"playwatch/event"});

    sinks->clear();
    tickAt(6); // the Vortia game reaches GAME_RUNNING unannounced
    // Clearing the sink stops events again, and the count stays at the one from second 5.
    EXPECT_EQ(recorder->count(), 1u);
}

// A game that exited and is started again before the monitor dropped it gets a fresh record,
// and the pending drop of the old record leaves the new one alone.
TEST_F(GameMonitorTest, RelaunchAfterExitIsFollowedAgain) {
    sinks->set(sinkTo(recorder));
    probes->setProcesses({{u"Vortia.exe", 2}, {u"other.exe", 3}});
    // "a_other" runs and comes first in each tick's snapshot; its lookup is where the relaunch
    // lands, while the tick still holds the exited record of "vortia_1".
    ASSERT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_VORTIA, "a_other", "other.exe")));
    ASSERT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_VORTIA, "vortia_1", "game.exe")));
    // By second 6 a_other is GAME_RUNNING, while vortia_1 has sat in GAME_STARTING since second 1
    // because game.exe never appears.
    for (int second = 0; second <= 6; ++second) {
        tickAt(second);
    }
    ASSERT_EQ(stateIn(monitor.BuildStatusMap(), "a_other"), GAME_RUNNING);
    // Second 502 is 501 s after vortia_1 entered GAME_STARTING, so it exits; a later tick would
    // drop its record.
    tickAt(502); // "vortia_1" never started
    ASSERT_EQ(stateIn(monitor.BuildStatusMap(), "vortia_1"), GAME_EXITED);

    // The hook runs inside tick 503's lookup for other.exe and re-adds vortia_1 while the exited
    // record is still held.
    probes->onLookup([this](std::u16string_view name) {
        if (name == u"other.exe") {
            // Clearing the hook first makes the re-registration happen once, not on every later
            // lookup.
            probes->onLookup({});
            EXPECT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_VORTIA, "vortia_1", "game.exe")));
        }
    });
    tickAt(503);
    // The fresh record is not advanced by the tick that added it, and dropping the old record did
    // not remove it.
    EXPECT_EQ(stateIn(monitor.BuildStatusMap(), "vortia_1"), NOT_STARTED);
    tickAt(504);
    // With Vortia.exe running, the new record reaches PLATFORM_RUNNING on its first tick, and the
    // last event reports it.
    EXPECT_EQ(stateIn(monitor.BuildStatusMap(), "vortia_1"), PLATFORM_RUNNING);
    EXPECT_EQ(stateIn(recorder->event(recorder->count() - 1).value, "vortia_1"), PLATFORM_RUNNING);
}

TEST_F(GameMonitorTest, RemovingStopsTheLoopOnlyWhenTheRegistryEmpties) {
    ASSERT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_VORTIA, "vortia_1", "a.exe")));
    ASSERT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_VORTIA, "vortia_2", "b.exe")));
    // Removing an unknown id changes nothing and keeps the loop running.
    monitor.RemoveGame("vortia_9");
    EXPECT_TRUE(monitor.isMonitoring());
    monitor.RemoveGame("vortia_1");
    EXPECT_TRUE(monitor.isMonitoring());
    monitor.RemoveGame("vortia_2");
    EXPECT_FALSE(monitor.isMonitoring());
    EXPECT_FALSE(monitor.RunTick());

    ASSERT_TRUE(monitor.AddGame(addGameArguments(PLATFORM_VORTIA, "vortia_1", "a.exe")));
    monitor.RemoveAllGames();
    EXPECT_FALSE(monitor.isMonitoring());
    EXPECT_EQ(monitor.BuildStatusMap(), EncodableValue(EncodableMap{}));
}

} // namespace
} // namespace playwatch::test
