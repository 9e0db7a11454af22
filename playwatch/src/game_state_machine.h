#pragma once

// One step per tick for one game: is the launcher up, does the game run, are the readings stable,
// is a doubtful Steam transition confirmed, did the game never start in time. Steam games are
// followed through the "Running" value Steam keeps per game; the others through the process list.

#include "game_instance.h"
#include "monitor_clock.h"
#include "system_probes.h"

#include "win32/launch.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace playwatch {

class GameStateMachine {
public:
    struct Hooks {
        // The game's state changed; the monitor decides whether an event goes out.
        std::function<void(GameInstance &game)> notifyStateChange;
        // The game reached GAME_EXITED on an earlier tick and leaves the registry.
        std::function<void(const std::shared_ptr<GameInstance> &game)> eraseExitedGame;
    };

    static constexpr std::chrono::seconds kStartupTimeout = stelo::win32::kGameStartLimit;
    static constexpr int32_t kStableTicks = 5;
    static constexpr int32_t kSteamStartupReadings = 3;
    static constexpr std::chrono::milliseconds kSteamStablePhase{15000};
    static constexpr std::chrono::seconds kSteamExitAfter{20};

    GameStateMachine(SystemProbes &probes, const MonitorClock &clock, Hooks hooks);

    void UpdateGameState(const std::shared_ptr<GameInstance> &game);

private:
    // Each observation is nothing when the process list could not be read this tick: that is no
    // reading at all, not "the process is gone".
    std::optional<bool> IsPlatformRunning(int32_t platform);
    std::optional<bool> IsGameRunning(GameInstance &game);
    std::optional<int32_t> FindProcessId(std::u16string_view exeName);
    bool CheckSteamGameRunning(const std::string &appId, GameInstance &game);
    bool ConfirmStateTransition(GameInstance &game, int32_t target);
    void ApplyStateTransition(GameInstance &game, int32_t target, MonitorClock::time_point now);

    void UpdateStartingGame(GameInstance &game, int32_t s0, MonitorClock::time_point now);
    void UpdateRunningGame(GameInstance &game, MonitorClock::time_point now);

    SystemProbes &m_probes;
    const MonitorClock &m_clock;
    Hooks m_hooks;
};

} // namespace playwatch
