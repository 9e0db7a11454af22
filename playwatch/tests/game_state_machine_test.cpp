// Scenarios of the per-game state machine, tick by tick, with a scripted machine and clock.

#include "game_monitor.h"
#include "game_state.h"
#include "monitor_fakes.h"

#include <gtest/gtest.h>

#include <ostream>

namespace playwatch::test {
namespace {

using stelo::engine::EncodableMap;
using stelo::engine::EncodableValue;

// Both sentinels are -1 but never meet: kGone is compared with states, kNoKey with the registry
// reading.
constexpr int kGone = -1;  // the game is no longer in the registry
constexpr int kNoKey = -1; // the Steam app's registry key is absent
// processId never reports a launcher, so one id serves all three launcher names.
constexpr int32_t kLauncherPid = 100;

// What the machine shows during one tick.
struct Machine {
    bool launcher = false; // the game's launcher process runs
    int32_t gamePid = 0;   // the game's process, 0 when it does not run
    int steam = kNoKey;    // the Steam app's "Running" value
    // Makes this tick's process list unreadable, which the last scenarios expect to count as no
    // observation at all.
    bool scanFails = false;
};

// Neither launcher nor game runs, and the Steam key is absent.
const Machine kNothing{};
const Machine kLauncher{.launcher = true};
const Machine kScanFails{.scanFails = true};
// A running game implies that its launcher runs too.
Machine game(int32_t pid) {
    return {.launcher = true, .gamePid = pid};
}
// Steam scenarios follow the game through the registry value, so no game process is shown.
Machine steam(int running) {
    return {.launcher = true, .steam = running};
}

struct Step {
    int at; // seconds after addGame
    Machine machine;
    int state;   // after the tick, or kGone
    bool event;  // the tick sent an event
    int32_t pid; // "processId" of the game's status
};

struct Scenario {
    const char *name;
    int32_t platform;
    const char *gameId;
    const char *exeName;
    // Whether a sink is set before addGame.
    bool listening;
    std::vector<Step> steps;
};

// Lets gtest print a failing parameter by its scenario name.
std::ostream &operator<<(std::ostream &out, const Scenario &scenario) {
    return out << scenario.name;
}

// Steam game 570 whose launcher runs and which Steam already reports running: GAME_RUNNING at
// second 5, its event held back (it comes 4 s after the GAME_STARTING event).
std::vector<Step> steamRunningBy5s() {
    // Running follows four readings of 1 in GAME_STARTING, at seconds 2 to 5; in the next scenario
    // the first 1 comes at second 2 and the fourth at 7, 6 s after its GAME_STARTING event, and
    // that one is announced.
    return {
        {0, steam(1), PLATFORM_RUNNING, true, 0}, {1, steam(1), GAME_STARTING, true, 0},
        {2, steam(1), GAME_STARTING, false, 0},   {3, steam(1), GAME_STARTING, false, 0},
        {4, steam(1), GAME_STARTING, false, 0},   {5, steam(1), GAME_RUNNING, false, 0},
    };
}

// Appends to a copy, so each scenario gets its own vector.
std::vector<Step> join(std::vector<Step> first, const std::vector<Step> &then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Each scenario replays one game's life. processId stays 0 until the game's own process is seen in
// GAME_STARTING, and it returns to 0 on exit. For a platform code outside the known ones
// (PLATFORM_NONE, 9), neither launcher nor game is ever seen, so the game stays PLATFORM_STARTING.
// Timeouts fall 501 s after the state was entered. For Steam, three zero readings in a row end a
// running game, as do two missing keys, while zeros just after GAME_RUNNING is reached roll it
// back to GAME_STARTING after four readings.
const Scenario kScenarios[] = {
    {"VortiaStartRunExit",
     PLATFORM_VORTIA,
     "vortia_77",
     "Game.exe",
     true,
     {
         {0, game(4242), PLATFORM_RUNNING, true, 0},
         {1, game(4242), GAME_STARTING, true, 4242},
         {2, game(4242), GAME_STARTING, false, 4242},
         {3, game(4242), GAME_STARTING, false, 4242},
         {4, game(4242), GAME_STARTING, false, 4242},
         {5, game(4242), GAME_STARTING, false, 4242},
         {6, game(4242), GAME_RUNNING, true, 4242},
         {7, game(4242), GAME_RUNNING, false, 4242},
         {8, kLauncher, GAME_EXITED, true, 0},
         {9, kLauncher, kGone, false, 0},
     }},
    {"EpicWaitsForLauncherLaterAndStartsLate",
     PLATFORM_EPIC,
     "epic_Fortune",
     "fortune.exe",
     true,
     {
         {0, kNothing, PLATFORM_STARTING, true, 0},
         {30, kNothing, PLATFORM_STARTING, false, 0},
         {31, kLauncher, PLATFORM_RUNNING, true, 0},
         {32, kLauncher, GAME_STARTING, true, 0},
         {40, game(9), GAME_STARTING, false, 9},
         {41, game(9), GAME_STARTING, false, 9},
         {42, kLauncher, GAME_STARTING, false, 9},
         {43, game(9), GAME_STARTING, false, 9},
         {44, game(9), GAME_STARTING, false, 9},
         {45, game(9), GAME_STARTING, false, 9},
         {46, game(9), GAME_STARTING, false, 9},
         {47, game(9), GAME_RUNNING, true, 9},
     }},
    {"EpicLauncherNeverStartsTimesOutAfter500s",
     PLATFORM_EPIC,
     "epic_Fortune",
     "fortune.exe",
     true,
     {
         {0, kNothing, PLATFORM_STARTING, true, 0},
         {500, kNothing, PLATFORM_STARTING, false, 0},
         {501, kNothing, GAME_EXITED, true, 0},
         {502, kNothing, kGone, false, 0},
     }},
    {"GameNeverStartsTimesOutInGameStarting",
     PLATFORM_EPIC,
     "epic_Fortune",
     "fortune.exe",
     true,
     {
         {0, kLauncher, PLATFORM_RUNNING, true, 0},
         {1, kLauncher, GAME_STARTING, true, 0},
         {501, kLauncher, GAME_STARTING, false, 0},
         {502, kLauncher, GAME_EXITED, true, 0},
         {503, kLauncher, kGone, false, 0},
     }},
    {"SteamAlreadyRunningHoldsBackTheQuickRunningEvent", PLATFORM_STEAM, "steam_570", "", true,
     join(steamRunningBy5s(), {{6, steam(1), GAME_RUNNING, false, 0}})},
    {"SteamRunningMoreThan5sAfterStartingIsAnnounced",
     PLATFORM_STEAM,
     "steam_570",
     "",
     true,
     {
         {0, steam(0), PLATFORM_RUNNING, true, 0},
         {1, steam(0), GAME_STARTING, true, 0},
         {2, steam(1), GAME_STARTING, false, 0},
         {3, steam(1), GAME_STARTING, false, 0},
         {4, steam(1), GAME_STARTING, false, 0},
         {7, steam(1), GAME_RUNNING, true, 0},
     }},
    {"SteamPendingRunningClearedByAZeroReading",
     PLATFORM_STEAM,
     "steam_570",
     "",
     true,
     {
         {0, steam(1), PLATFORM_RUNNING, true, 0},
         {1, steam(1), GAME_STARTING, true, 0},
         {2, steam(1), GAME_STARTING, false, 0},
         {3, steam(1), GAME_STARTING, false, 0},
         {4, steam(1), GAME_STARTING, false, 0}, // proposes GAME_RUNNING (1/2)
         {5, steam(0), GAME_STARTING, false, 0}, // clears the proposal and the count
         {6, steam(1), GAME_STARTING, false, 0},
         {7, steam(1), GAME_STARTING, false, 0},
         {8, steam(1), GAME_STARTING, false, 0},
         {9, steam(1), GAME_RUNNING, true, 0},
     }},
    {"SteamQuitsAfterMinutes", PLATFORM_STEAM, "steam_570", "", true,
     join(steamRunningBy5s(),
          {
              {65, steam(1), GAME_RUNNING, false, 0},
              {185, steam(1), GAME_RUNNING, false, 0},
              {300, steam(0), GAME_RUNNING, false, 0}, // 1/2 readings
              {301, steam(0), GAME_RUNNING, false, 0}, // proposes exit (1/2)
              {302, steam(0), GAME_EXITED, true, 0},
              {303, steam(0), kGone, false, 0},
          })},
    {"SteamEarlyNotRunningReadingsRollBackToStarting", PLATFORM_STEAM, "steam_570", "", true,
     join(steamRunningBy5s(),
          {
              {6, steam(0), GAME_RUNNING, false, 0}, // 1/3
              {7, steam(0), GAME_RUNNING, false, 0}, // 2/3
              {8, steam(0), GAME_RUNNING, false, 0}, // proposes GAME_STARTING
              {9, steam(0), GAME_STARTING, true, 0},
              {10, steam(1), GAME_STARTING, false, 0},
              {11, steam(1), GAME_STARTING, false, 0},
              {12, steam(1), GAME_STARTING, false, 0},
              {13, steam(1), GAME_RUNNING, false, 0}, // 4 s after the last event
          })},
    {"SteamSingleMissedReadingsChangeNothing", PLATFORM_STEAM, "steam_570", "", true,
     join(steamRunningBy5s(),
          {
              {30, steam(1), GAME_RUNNING, false, 0},
              {31, steam(0), GAME_RUNNING, false, 0},
              {32, steam(1), GAME_RUNNING, false, 0},
              {40, steam(0), GAME_RUNNING, false, 0},
              {41, steam(0), GAME_RUNNING, false, 0}, // proposes exit (1/2)
              {42, steam(1), GAME_RUNNING, false, 0}, // clears it
              {43, steam(0), GAME_RUNNING, false, 0},
              {44, steam(0), GAME_RUNNING, false, 0}, // proposes anew (1/2)
              {45, steam(0), GAME_EXITED, true, 0},
          })},
    {"SteamKeyMissingTwiceEndsARunningGame", PLATFORM_STEAM, "steam_570", "", true,
     join(steamRunningBy5s(),
          {
              {30, steam(kNoKey), GAME_RUNNING, false, 0},
              {31, steam(kNoKey), GAME_EXITED, true, 0},
          })},
    {"PlatformNoneTimesOut",
     PLATFORM_NONE,
     "unknown_12",
     "Game.exe",
     true,
     {
         {0, game(5), PLATFORM_STARTING, true, 0},
         {500, game(5), PLATFORM_STARTING, false, 0},
         {501, game(5), GAME_EXITED, true, 0},
         {502, game(5), kGone, false, 0},
     }},
    {"OtherPlatformCodeBehavesLikeNone",
     9,
     "other_12",
     "Game.exe",
     true,
     {
         {0, game(5), PLATFORM_STARTING, true, 0},
         {501, game(5), GAME_EXITED, true, 0},
     }},
    {"SteamEmptyIdNeverRuns",
     PLATFORM_STEAM,
     "steam_",
     "",
     true,
     {
         {0, steam(1), PLATFORM_RUNNING, true, 0},
         {1, steam(1), GAME_STARTING, true, 0},
         {100, steam(1), GAME_STARTING, false, 0},
         {501, steam(1), GAME_STARTING, false, 0},
         {502, steam(1), GAME_EXITED, true, 0},
         {503, steam(1), kGone, false, 0},
     }},
    {"NoEventsWhileNobodyListens",
     PLATFORM_VORTIA,
     "vortia_77",
     "Game.exe",
     false,
     {
         {0, game(4242), PLATFORM_RUNNING, false, 0},
         {1, game(4242), GAME_STARTING, false, 4242},
         {6, game(4242), GAME_STARTING, false, 4242},
         {7, game(4242), GAME_STARTING, false, 4242},
         {8, game(4242), GAME_STARTING, false, 4242},
         {9, game(4242), GAME_STARTING, false, 4242},
         {10, game(4242), GAME_RUNNING, false, 4242},
         {11, kLauncher, GAME_EXITED, false, 0},
         {12, kLauncher, kGone, false, 0},
     }},
    // A process list that cannot be read is no observation: it neither starts nor ends anything.
    {"UnreadableProcessListIsNoObservation",
     PLATFORM_EPIC,
     "epic_Fortune",
     "fortune.exe",
     true,
     {
         {0, kScanFails, NOT_STARTED, false, 0},
         {1, game(9), PLATFORM_RUNNING, true, 0},
         {2, game(9), GAME_STARTING, true, 9},
         {3, game(9), GAME_STARTING, false, 9},
         {4, kScanFails, GAME_STARTING, false, 9},
         {5, game(9), GAME_STARTING, false, 9},
         {6, game(9), GAME_STARTING, false, 9},
         {7, game(9), GAME_STARTING, false, 9},
         {8, game(9), GAME_RUNNING, true, 9},
         {9, kScanFails, GAME_RUNNING, false, 9},
         {10, kScanFails, GAME_RUNNING, false, 9},
         {11, game(9), GAME_RUNNING, false, 9},
         {12, kLauncher, GAME_EXITED, true, 0},
     }},
    {"UnreadableProcessListDoesNotStopTheTimeout",
     PLATFORM_EPIC,
     "epic_Fortune",
     "fortune.exe",
     true,
     {
         {0, kNothing, PLATFORM_STARTING, true, 0},
         {501, kScanFails, GAME_EXITED, true, 0},
     }},
};

// The machine the fake probes show for a step.
void show(FakeProbes &probes, const Scenario &scenario, const Machine &machine) {
    // The map is rebuilt whole each step, so a process not shown in this step is gone.
    std::map<std::u16string, int32_t> processes;
    if (machine.launcher) {
        // All three launcher names are shown at once, so each platform finds its own without the
        // scenario naming it.
        processes[u"Steam.exe"] = kLauncherPid;
        processes[u"Vortia.exe"] = kLauncherPid;
        processes[u"EpicGamesLauncher.exe"] = kLauncherPid;
    }
    // Steam scenarios pass gamePid 0, so their empty exeName never becomes a process name.
    if (machine.gamePid != 0) {
        processes[stelo::win32::utf8ToUtf16(scenario.exeName)] = machine.gamePid;
    }
    probes.setProcesses(processes, machine.scanFails);
    // The value is always set for app 570; kNoKey passes nothing, making the key absent, rather
    // than storing a wrapped -1.
    const std::optional<uint32_t> running =
        machine.steam == kNoKey ? std::nullopt
                                : std::optional<uint32_t>(static_cast<uint32_t>(machine.steam));
    probes.setDword("Software\\Valve\\Steam\\Apps\\570", running);
}

const EncodableValue *entryOf(const EncodableValue &statusMap, const std::string &gameId) {
    return statusMap.find(EncodableValue(gameId));
}

// -999 marks a missing or non-int32 field, so it can match neither a state, kGone nor a pid.
int32_t intField(const EncodableValue &entry, const char *key) {
    const EncodableValue *value = entry.find(EncodableValue(key));
    return value && value->getIf<int32_t>() ? *value->getIf<int32_t>() : -999;
}

class StateMachineScenario : public testing::TestWithParam<Scenario> {};

TEST_P(StateMachineScenario, FollowsTheGameTickByTick) {
    const Scenario &scenario = GetParam();
    TraceCapture traces;
    // Each scenario gets a fresh monitor, fakes and clock, so no state carries over between
    // instances.
    auto probes = std::make_shared<FakeProbes>();
    auto clock = std::make_shared<FakeClock>();
    auto sinks = std::make_shared<EventSinkSlot>();
    auto recorder = std::make_shared<EventRecorder>();
    // Without a listener, no event may reach the recorder, so every step of such a scenario
    // expects none.
    if (scenario.listening) {
        sinks->set(sinkTo(recorder));
    }
    GameMonitor monitor(sinks, probes, clock, {.manualTicks = true});
    // The platform is passed as given, so code 9 reaches the monitor as a plain int32.
    ASSERT_TRUE(monitor.AddGame(EncodableMap{
        {"platform", scenario.platform}, {"gameId", scenario.gameId}, {"exeName", scenario.exeName}}));

    for (const Step &step : scenario.steps) {
        // Failures name the step's second, since all steps share one loop.
        SCOPED_TRACE("tick at " + std::to_string(step.at) + " s");
        clock->set(std::chrono::seconds(step.at));
        show(*probes, scenario, step.machine);
        const size_t eventsBefore = recorder->count();
        // Every step's tick returns true, including the one that drops the game; only the
        // following tick returns false.
        EXPECT_TRUE(monitor.RunTick());

        const EncodableValue statuses = monitor.BuildStatusMap();
        const EncodableValue *entry = entryOf(statuses, scenario.gameId);
        // A dropped game has no entry, which reads as kGone.
        EXPECT_EQ(entry ? intField(*entry, "state") : kGone, step.state);
        if (entry) {
            EXPECT_EQ(intField(*entry, "processId"), step.pid);
        }
        // ASSERT, so the event lookup below never runs on a count that does not match.
        ASSERT_EQ(recorder->count() - eventsBefore, step.event ? 1u : 0u);
        if (step.event) {
            const auto event = recorder->event(recorder->count() - 1);
            // Events are sent as success results.
            ASSERT_EQ(event.kind, stelo::engine::MethodResponse::Kind::Success);
            // Each event carries the whole status map, and this game's entry in it is checked
            // against the same state and pid.
            const EncodableValue *sent = entryOf(event.value, scenario.gameId);
            ASSERT_NE(sent, nullptr);
            EXPECT_EQ(intField(*sent, "state"), step.state);
            EXPECT_EQ(intField(*sent, "processId"), step.pid);
        }
    }
    // Only scenarios that end with the game dropped check that the loop stops.
    if (scenario.steps.back().state == kGone) {
        EXPECT_FALSE(monitor.RunTick()) << "the loop ends at the first tick with an empty registry";
        // The loop's exit also leaves a trace line with the remaining game count.
        EXPECT_NE(traces.text().find("MonitorLoop exiting (games: 0)\n"), std::string::npos);
    }
}

// Names each instance after its scenario; gtest accepts the names because they hold only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Scenarios, StateMachineScenario, testing::ValuesIn(kScenarios),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace playwatch::test
