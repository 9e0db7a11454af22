// The monitor thread with short ticks: when it starts and ends, that there is only one, and that
// removing games and destroying the monitor are safe while it runs. Also run under
// ThreadSanitizer (the tsan preset).

#include "game_monitor.h"
#include "game_state.h"
#include "monitor_fakes.h"

#include <gtest/gtest.h>

#include <future>

namespace playwatch::test {
namespace {

using namespace std::chrono_literals;
using stelo::engine::EncodableMap;
using stelo::engine::EncodableValue;

constexpr auto kTick = 15ms;
// Generous: sanitizers and a loaded machine slow everything down (a build beside the tests held a
// wait past 5 s), and a failing wait only makes a test slower. One minute, as the kit's other waits.
constexpr auto kPatience = 60s;

bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = kPatience) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

EncodableValue vortiaGame(const std::string &gameId, const std::string &exeName) {
    return EncodableMap{{"platform", int32_t{PLATFORM_VORTIA}}, {"gameId", gameId}, {"exeName", exeName}};
}

size_t occurrences(const std::string &text, const std::string &line) {
    size_t count = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        ++count;
    }
    return count;
}

class MonitorThreadTest : public testing::Test {
protected:
    std::unique_ptr<GameMonitor> makeMonitor(std::chrono::milliseconds tick,
                                             std::shared_ptr<const MonitorClock> clock = nullptr) {
        if (!clock) {
            clock = std::make_shared<SteadyMonitorClock>();
        }
        return std::make_unique<GameMonitor>(sinks, probes, clock, MonitorSettings{.tick = tick});
    }

    int32_t stateOf(const GameMonitor &monitor, const std::string &gameId) {
        const EncodableValue statuses = monitor.BuildStatusMap();
        const EncodableValue *entry = statuses.find(EncodableValue(gameId));
        return entry ? *entry->find(EncodableValue("state"))->getIf<int32_t>() : -1;
    }

    TraceCapture traces;
    std::shared_ptr<FakeProbes> probes = std::make_shared<FakeProbes>();
    std::shared_ptr<EventSinkSlot> sinks = std::make_shared<EventSinkSlot>();
    std::shared_ptr<EventRecorder> recorder = std::make_shared<EventRecorder>();
};

TEST_F(MonitorThreadTest, FirstAddStartsOneThreadWhoseFirstTickRunsAtOnce) {
    // A tick far longer than the test: only the first one can run.
    auto monitor = makeMonitor(1h);
    EXPECT_FALSE(monitor->isMonitoring());
    ASSERT_TRUE(monitor->AddGame(vortiaGame("vortia_1", "a.exe")));
    EXPECT_TRUE(monitor->isMonitoring());
    ASSERT_TRUE(waitUntil([&] { return probes->lookups() == 1; })) << "the first tick does not wait";
    ASSERT_TRUE(monitor->AddGame(vortiaGame("vortia_2", "b.exe")));
    ASSERT_TRUE(monitor->AddGame(vortiaGame("vortia_3", "c.exe")));
    EXPECT_EQ(occurrences(traces.text(), "StartMonitoring is_monitoring_: 1\n"), 1u);

    // With an hour's tick, a stop that waited out the tick would not return within the test.
    monitor->RemoveAllGames();
    EXPECT_FALSE(monitor->isMonitoring());
    EXPECT_NE(traces.text().find("StopMonitoring join0\n"), std::string::npos);
}

TEST_F(MonitorThreadTest, AllGamesShareOneThread) {
    auto monitor = makeMonitor(kTick);
    for (const char *gameId : {"vortia_1", "vortia_2", "vortia_3"}) {
        ASSERT_TRUE(monitor->AddGame(vortiaGame(gameId, "a.exe")));
    }
    ASSERT_TRUE(waitUntil([&] { return probes->lookups() >= 15; }));
    const auto threads = probes->threads();
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST_F(MonitorThreadTest, LoopEndsAfterTheLastGameExitsAndAddingStartsItAgain) {
    sinks->set(sinkTo(recorder));
    probes->setProcesses({{u"Vortia.exe", 1}, {u"a.exe", 2}});
    auto monitor = makeMonitor(kTick);
    ASSERT_TRUE(monitor->AddGame(vortiaGame("vortia_1", "a.exe")));
    ASSERT_TRUE(waitUntil([&] { return stateOf(*monitor, "vortia_1") == GAME_RUNNING; }));
    probes->setProcesses({{u"Vortia.exe", 1}});
    ASSERT_TRUE(waitUntil([&] { return !monitor->isMonitoring(); }));
    EXPECT_EQ(stateOf(*monitor, "vortia_1"), -1);
    // The loop says it exits just after it has cleared the flag.
    EXPECT_TRUE(waitUntil(
        [&] { return traces.text().find("MonitorLoop exiting (games: 0)\n") != std::string::npos; }));
    const auto lastEvent = recorder->event(recorder->count() - 1).value;
    EXPECT_EQ(*lastEvent.find(EncodableValue("vortia_1"))->find(EncodableValue("state")),
              EncodableValue(int32_t{GAME_EXITED}));

    ASSERT_TRUE(monitor->AddGame(vortiaGame("vortia_1", "a.exe")));
    EXPECT_TRUE(monitor->isMonitoring());
    ASSERT_TRUE(waitUntil([&] { return stateOf(*monitor, "vortia_1") == PLATFORM_RUNNING; }));
    EXPECT_EQ(occurrences(traces.text(), "StartMonitoring is_monitoring_: 1\n"), 2u);
}

// The loop sleeps after erasing the last game; a game added then keeps that loop going.
TEST_F(MonitorThreadTest, AddingDuringTheLastSleepKeepsTheLoop) {
    auto clock = std::make_shared<FakeClock>();
    auto monitor = makeMonitor(200ms, clock);
    ASSERT_TRUE(monitor->AddGame(vortiaGame("vortia_1", "a.exe")));
    ASSERT_TRUE(waitUntil([&] { return stateOf(*monitor, "vortia_1") == PLATFORM_STARTING; }));
    clock->set(std::chrono::seconds(501)); // the launcher never came: timed out
    ASSERT_TRUE(waitUntil([&] { return stateOf(*monitor, "vortia_1") == -1; }));

    ASSERT_TRUE(monitor->AddGame(vortiaGame("vortia_2", "b.exe")));
    ASSERT_TRUE(waitUntil([&] { return stateOf(*monitor, "vortia_2") == PLATFORM_STARTING; }));
    EXPECT_TRUE(monitor->isMonitoring());
    const std::string text = traces.text();
    EXPECT_EQ(occurrences(text, "StartMonitoring is_monitoring_: 1\n"), 1u);
    EXPECT_EQ(occurrences(text, "MonitorLoop exiting"), 0u);
}

// The loop has ended and its thread is joined when the removal returns: no tick can follow.
TEST_F(MonitorThreadTest, RemovingTheLastGameReturnsWithinATickAndNoTickFollows) {
    auto monitor = makeMonitor(1h);
    ASSERT_TRUE(monitor->AddGame(vortiaGame("vortia_1", "a.exe")));
    ASSERT_TRUE(waitUntil([&] { return probes->lookups() >= 1; }));
    monitor->RemoveGame("vortia_1");
    EXPECT_FALSE(monitor->isMonitoring());
    const std::string text = traces.text();
    const auto exited = text.find("MonitorLoop exiting (games: 0)\n");
    const auto joined = text.find("StopMonitoring join0\n");
    ASSERT_NE(exited, std::string::npos);
    ASSERT_NE(joined, std::string::npos);
    EXPECT_LT(exited, joined);
    EXPECT_EQ(probes->lookups(), 1);
}

TEST_F(MonitorThreadTest, StopWithoutLoopAndStartOnAnEmptyRegistry) {
    auto monitor = makeMonitor(kTick);
    monitor->StopPlaywatch();
    EXPECT_FALSE(monitor->isMonitoring());
    monitor->StartMonitoring();
    ASSERT_TRUE(waitUntil([&] { return !monitor->isMonitoring(); }));
    // The loop clears its flag before it writes its last line.
    EXPECT_TRUE(waitUntil(
        [&] { return traces.text().find("MonitorLoop exiting (games: 0)\n") != std::string::npos; }));
    EXPECT_EQ(occurrences(traces.text(), "StopMonitoring join"), 0u);
}

TEST_F(MonitorThreadTest, DestroyingWhileTheLoopRunsJoinsIt) {
    probes->setProcesses({{u"Vortia.exe", 1}, {u"a.exe", 2}});
    sinks->set(sinkTo(recorder));
    auto monitor = makeMonitor(kTick);
    ASSERT_TRUE(monitor->AddGame(vortiaGame("vortia_1", "a.exe")));
    ASSERT_TRUE(monitor->AddGame(vortiaGame("vortia_2", "b.exe")));
    ASSERT_TRUE(waitUntil([&] { return recorder->count() >= 2; }));
    monitor.reset();
    EXPECT_NE(traces.text().find("MonitorLoop exiting (games: 2)\n"), std::string::npos)
        << "the loop has ended when the monitor is gone";
}

// The removed game's update in flight finishes on the record the tick holds; no later event
// lists it.
TEST_F(MonitorThreadTest, RemovingAGameWhileItIsBeingUpdated) {
    sinks->set(sinkTo(recorder));
    probes->setProcesses({{u"Vortia.exe", 1}, {u"a.exe", 2}, {u"b.exe", 3}});
    std::promise<void> inLookup;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> once{false};
    probes->onLookup([&](std::u16string_view name) {
        if (name == u"b.exe" && !once.exchange(true)) {
            inLookup.set_value();
            released.wait();
        }
    });
    auto monitor = makeMonitor(kTick);
    ASSERT_TRUE(monitor->AddGame(vortiaGame("a_game", "a.exe")));
    ASSERT_TRUE(monitor->AddGame(vortiaGame("b_game", "b.exe")));
    ASSERT_EQ(inLookup.get_future().wait_for(kPatience), std::future_status::ready);

    monitor->RemoveGame("b_game");
    const size_t eventsAtRemoval = recorder->count();
    release.set_value();

    ASSERT_TRUE(waitUntil([&] { return stateOf(*monitor, "a_game") == GAME_RUNNING; }));
    ASSERT_GT(recorder->count(), eventsAtRemoval);
    for (size_t i = eventsAtRemoval; i < recorder->count(); ++i) {
        EXPECT_EQ(recorder->event(i).value.find(EncodableValue("b_game")), nullptr) << "event " << i;
    }
}

} // namespace
} // namespace playwatch::test
