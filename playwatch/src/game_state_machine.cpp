/*
 * Advances one registered game by one step per call. UpdateGameState reads the state once, applies
 * the startup timeout, then sends the game to the launcher check, UpdateStartingGame or
 * UpdateRunningGame by its state, and reports a change through the notify hook. Observations come
 * from IsPlatformRunning and IsGameRunning, which ask the probes through FindProcessId or, for
 * Steam, through CheckSteamGameRunning; an observation may be missing, and then the state is left
 * as it is. For Steam, ConfirmStateTransition keeps pendingState and confirmations on the
 * GameInstance across ticks, and ApplyStateTransition writes the new state and resets the
 * counters.
 */
#include "game_state_machine.h"

#include "game_state.h"
#include "trace.h"

#include "win32/unicode.h"

namespace playwatch {
namespace {

using std::to_string;

const char *trueFalse(bool value) {
    return value ? "TRUE" : "FALSE";
}

const char *lowerTrueFalse(bool value) {
    return value ? "true" : "false";
}

bool isSteam(const GameInstance &game) {
    return game.platform == PLATFORM_STEAM;
}

// Steam reports these transitions with short flickers, so they must be proposed twice in a row.
int32_t requiredConfirmations(int32_t from, int32_t to) {
    // Two proposals are needed for GAME_STARTING to GAME_RUNNING and for GAME_RUNNING to
    // GAME_STARTING or GAME_EXITED; PLATFORM_RUNNING to GAME_RUNNING or to GAME_STARTING takes
    // one.
    const bool doubtful = (from == GAME_STARTING && to == GAME_RUNNING) ||
                          (from == GAME_RUNNING && (to == GAME_STARTING || to == GAME_EXITED));
    return doubtful ? 2 : 1;
}

// The Steam app id of a game key: what follows its first "_"; empty when nothing does.
std::string steamAppId(const std::string &gameId) {
    // For "steam_440" this gives "440"; "abc" and "steam_" give an empty id; only the first "_"
    // splits, so "a_b_c" gives "b_c".
    const auto underscore = gameId.find('_');
    return underscore == std::string::npos ? std::string() : gameId.substr(underscore + 1);
}

} // namespace

GameStateMachine::GameStateMachine(SystemProbes &probes, const MonitorClock &clock, Hooks hooks)
    : m_probes(probes)
    , m_clock(clock)
    , m_hooks(std::move(hooks)) {}

void GameStateMachine::UpdateGameState(const std::shared_ptr<GameInstance> &game) {
    GameInstance &g = *game;
    const int32_t s0 = g.state.load();
    const auto now = m_clock.now();
    // Whole seconds, truncated: with a limit of N seconds the check below first fires once N+1
    // full seconds have passed, since N.9 seconds still counts as N.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - g.lastStateChange).count();
    traceOut("UpdateGameState elapsed: " + to_string(elapsed));
    traceOut("addGame UpdateGameState: state = " + StateToString(s0));

    // The clock runs from the last change, so each starting state gets its own full limit.
    // Returning here skips the switch; the game is erased on the next tick through the GAME_EXITED
    // case.
    if (elapsed > kStartupTimeout.count() && (s0 == PLATFORM_STARTING || s0 == GAME_STARTING)) {
        g.state = GAME_EXITED;
        g.lastStateChange = now;
        g.stableCount = 0;
        m_hooks.notifyStateChange(g);
        return;
    }

    switch (s0) {
    case NOT_STARTED:
    case PLATFORM_STARTING: {
        // A platform code with no launcher gives false without a probe, so such a game goes to
        // PLATFORM_STARTING and later ends through the timeout.
        const auto launcherRunning = IsPlatformRunning(g.platform);
        if (!launcherRunning) {
            // No state change, so lastStateChange stays and the startup timeout keeps running.
            traceOut("UpdateGameState: process list unreadable, no observation this tick");
        } else if (*launcherRunning) {
            g.state = PLATFORM_RUNNING;
            // The process sightings of the next states count from zero once the launcher is up.
            g.stableCount = 0;
        } else if (s0 == NOT_STARTED) {
            g.state = PLATFORM_STARTING;
        }
        break;
    }
    case PLATFORM_RUNNING:
    case GAME_STARTING:
        UpdateStartingGame(g, s0, now);
        break;
    case GAME_RUNNING:
        UpdateRunningGame(g, now);
        break;
    case GAME_EXITED:
        // The state stays GAME_EXITED, so the check below sends no further notification.
        m_hooks.eraseExitedGame(game);
        break;
    default:
        break;
    }

    // At most one notification per tick. This also stamps changes made in the switch;
    // ApplyStateTransition has already stored the same time.
    if (g.state.load() != s0) {
        g.lastStateChange = now;
        m_hooks.notifyStateChange(g);
    }
}

void GameStateMachine::UpdateStartingGame(GameInstance &g, int32_t s0, MonitorClock::time_point now) {
    traceOut("=== UpdateGameState DEBUG ===");
    traceOut("Current game state: " + to_string(s0));
    traceOut("Calling IsGameRunning...");
    const auto running = IsGameRunning(g);
    if (!running) {
        traceOut("IsGameRunning unobserved - staying in current state");
    } else if (*running) {
        traceOut("IsGameRunning returned TRUE - checking for state transition");
        // For Steam, from GAME_STARTING, four readings of 1 in a row are needed: the third is the
        // first that CheckSteamGameRunning accepts, and it is the first of the two confirmations.
        if (ConfirmStateTransition(g, GAME_RUNNING)) {
            ApplyStateTransition(g, GAME_RUNNING, now);
            traceOut("State transition confirmed to GAME_RUNNING");
        } else {
            traceOut("State transition to GAME_RUNNING pending confirmation");
        }
    } else {
        traceOut("IsGameRunning returned FALSE - staying in current state");
        // Only PLATFORM_RUNNING moves on here; GAME_STARTING waits for the game or for the
        // timeout.
        if (s0 == PLATFORM_RUNNING && ConfirmStateTransition(g, GAME_STARTING)) {
            ApplyStateTransition(g, GAME_STARTING, now);
            traceOut("State transition confirmed to GAME_STARTING");
        }
        // A miss drops a half-confirmed GAME_RUNNING, so its two confirmations must come from
        // consecutive ticks.
        if (g.pendingState == GAME_RUNNING) {
            g.pendingState = 0;
            g.confirmations = 0;
        }
    }
    traceOut("Final game state: " + to_string(g.state.load()));
}

void GameStateMachine::UpdateRunningGame(GameInstance &g, MonitorClock::time_point now) {
    traceOut("=== GAME_RUNNING STATE DEBUG ===");
    traceOut("Calling IsGameRunning for running game...");
    const auto running = IsGameRunning(g);
    if (!running) {
        traceOut("IsGameRunning unobserved for running game - keeping its state");
        return;
    }
    if (*running) {
        traceOut("IsGameRunning returned TRUE - game continues running");
        // A sighting drops a pending fall, so the two confirmations of a fall must be consecutive
        // misses.
        if (g.pendingState == GAME_STARTING || g.pendingState == GAME_EXITED) {
            g.pendingState = 0;
            g.confirmations = 0;
        }
        return;
    }
    traceOut("IsGameRunning returned FALSE for running game");
    int32_t target = GAME_EXITED;
    if (isSteam(g)) {
        // A change of target restarts the count: a miss at 19 s proposes GAME_STARTING, a miss at
        // 21 s proposes GAME_EXITED with one confirmation.
        if (now - g.lastStateChange >= kSteamExitAfter) {
            traceOut("Steam game: detected running=0 after stable period, considering exit");
        } else {
            traceOut("Steam game: detected running=0 shortly after startup, considering rollback");
            target = GAME_STARTING;
        }
    }
    // A Steam game running for over 20 s exits on the third zero reading in a row. The first zero
    // is still accepted as running, the second proposes GAME_EXITED and the third confirms it.
    if (ConfirmStateTransition(g, target)) {
        ApplyStateTransition(g, target, now);
        traceOut("State transition confirmed to " + to_string(target));
    } else {
        traceOut("State transition pending confirmation");
    }
}

std::optional<bool> GameStateMachine::IsPlatformRunning(int32_t platform) {
    const char16_t *launcher = nullptr;
    switch (platform) {
    case PLATFORM_STEAM:
        launcher = u"Steam.exe";
        break;
    case PLATFORM_VORTIA:
        launcher = u"Vortia.exe";
        break;
    case PLATFORM_EPIC:
        launcher = u"EpicGamesLauncher.exe";
        break;
    default:
        // No process probe here, so this case never yields a missing observation.
        return false;
    }
    const auto pid = FindProcessId(launcher);
    if (!pid) {
        return std::nullopt;
    }
    // A pid of 0 means the launcher is not in the process list.
    return *pid != 0;
}

std::optional<bool> GameStateMachine::IsGameRunning(GameInstance &g) {
    traceOut("=== IsGameRunning DEBUG ===");
    traceOut("Platform type: " + to_string(g.platform));
    // Stays false for a platform without a check and for a Steam key with no app id.
    std::optional<bool> result = false;
    if (g.platform == PLATFORM_STEAM) {
        const std::string appId = steamAppId(g.gameId);
        traceOut("Steam game ID: " + appId);
        if (appId.empty()) {
            traceOut("Steam ID is empty!");
        } else {
            traceOut("Calling CheckSteamGameRunning...");
            result = CheckSteamGameRunning(appId, g);
            traceOut(std::string("CheckSteamGameRunning returned: ") + trueFalse(*result));
        }
    } else if (g.platform == PLATFORM_VORTIA || g.platform == PLATFORM_EPIC) {
        const auto pid = FindProcessId(g.exeName);
        if (!pid) {
            traceOut("Final IsGameRunning result: UNOBSERVED");
            return std::nullopt;
        }
        if (*pid != 0) {
            g.processId = *pid;
            // Capped at kStableTicks: five sightings in a row from GAME_STARTING report the game
            // running; one miss starts the count again.
            if (g.stableCount < kStableTicks) {
                ++g.stableCount;
            }
        } else {
            g.stableCount = 0;
        }
        traceOut("UpdateRunningStability: gameId=" + g.gameId + " isRunning=" + (*pid != 0 ? "1" : "0") +
                 " stableCount=" + to_string(g.stableCount));
        if (*pid != 0) {
            // A running game needs only one sighting; one miss gives false, and for these
            // platforms UpdateRunningGame then exits at once, because they need no confirmation.
            result = g.stableCount >= kStableTicks || g.state.load() == GAME_RUNNING;
        } else {
            traceOut("GetStableRunningState:  isRunning=0 stableCount=" + to_string(g.stableCount));
            result = false;
        }
    }
    traceOut(std::string("Final IsGameRunning result: ") + trueFalse(*result));
    return result;
}

std::optional<int32_t> GameStateMachine::FindProcessId(std::u16string_view exeName) {
    if (exeName.empty()) {
        traceOut("addGame FindProcessId: pid = 0");
        // An empty name is reported as not running, without a probe.
        return 0;
    }
    const auto pid = m_probes.findProcessId(exeName);
    if (!pid) {
        traceErr("addGame FindProcessId: process list unreadable");
        return std::nullopt;
    }
    traceOut("addGame FindProcessId: pid = " + to_string(*pid));
    return pid;
}

bool GameStateMachine::CheckSteamGameRunning(const std::string &appId, GameInstance &g) {
    const std::string key = "Software\\Valve\\Steam\\Apps\\" + appId;
    const RegistryDword reading = m_probes.readCurrentUserDword(key, "Running");
    // A failed open or query counts as not running and clears both streaks.
    if (reading.openStatus != 0) {
        traceErr("open failed: " + key + "code: " + to_string(reading.openStatus));
        g.steamRunningCount = 0;
        g.steamNotRunningCount = 0;
        return false;
    }
    if (reading.queryStatus != 0) {
        traceErr("search error: " + to_string(reading.queryStatus));
        g.steamRunningCount = 0;
        g.steamNotRunningCount = 0;
        return false;
    }
    // Only the exact value 1 counts as running.
    const bool running = reading.value == 1;
    if (running) {
        ++g.steamRunningCount;
        g.steamNotRunningCount = 0;
    } else {
        g.steamRunningCount = 0;
        ++g.steamNotRunningCount;
    }
    const int32_t state = g.state.load();
    traceErr("Steam game " + appId + " running=" + to_string(reading.value) + " runningCount=" +
             to_string(g.steamRunningCount) + " notRunningCount=" + to_string(g.steamNotRunningCount) +
             " gameState=" + to_string(state) + " currentRunning=" + lowerTrueFalse(running));

    if (state == PLATFORM_RUNNING || state == GAME_STARTING) {
        traceOut("=== STARTUP PHASE DEBUG ===");
        traceOut(std::string("currentRunning: ") + lowerTrueFalse(running));
        traceOut("steamRunningCount: " + to_string(g.steamRunningCount));
        traceOut("steamNotRunningCount: " + to_string(g.steamNotRunningCount));
        traceOut("gameState: " + to_string(state));
        // The third reading of 1 in a row is the first accepted; a single 0 sets the count back to
        // zero.
        if (running && g.steamRunningCount >= kSteamStartupReadings) {
            traceOut("Steam game startup confirmed: sustained running=1 for " +
                     to_string(g.steamRunningCount) +
                     " checks (required: " + to_string(kSteamStartupReadings) + ")");
            return true;
        }
        if (running) {
            traceOut("Steam game startup: detected running=1 but waiting for stability (" +
                     to_string(g.steamRunningCount) + "/" + to_string(kSteamStartupReadings) + ")");
        } else {
            traceOut("Steam game startup: in loading phase (running=0), continuing to wait");
        }
        return false;
    }
    if (state == GAME_RUNNING) {
        if (running) {
            return true;
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now() - g.lastStateChange).count();
        const int32_t misses = g.steamNotRunningCount;
        // Before 15 s the third zero in a row is the first reported as a miss; from 15 s on the
        // second zero is.
        if (ms >= kSteamStablePhase.count()) {
            if (misses >= 2) {
                traceOut("Steam game stable exit confirmed after " + to_string(misses) +
                         " checks (after 15s)");
                return false;
            }
            traceOut("Steam game stable phase: temporary running=0 (" + to_string(misses) + "/2)");
            return true;
        }
        if (misses >= 3) {
            traceOut("Steam game early exit confirmed after " + to_string(misses) + " checks (within 15s)");
            return false;
        }
        traceOut("Steam game early phase: ignoring running=0 (" + to_string(misses) + "/3) at " +
                 to_string(ms) + "ms");
        return true;
    }
    // Any other state gets the raw reading.
    return running;
}

bool GameStateMachine::ConfirmStateTransition(GameInstance &g, int32_t target) {
    const int32_t state = g.state.load();
    // Proposing the current state changes nothing, not even the pending counters.
    if (target == state) {
        return false;
    }
    if (!isSteam(g)) {
        // Other platforms apply every proposal at once.
        return true;
    }
    // A new target restarts the count at one.
    if (target == g.pendingState) {
        ++g.confirmations;
    } else {
        g.pendingState = target;
        g.confirmations = 1;
    }
    const int32_t required = requiredConfirmations(state, target);
    traceOut("State transition check: " + to_string(state) + " -> " + to_string(target) +
             " (confirmations: " + to_string(g.confirmations) + "/" + to_string(required) + ")");
    return g.confirmations >= required;
}

void GameStateMachine::ApplyStateTransition(GameInstance &g, int32_t target, MonitorClock::time_point now) {
    traceOut("Confirming state transition: " + to_string(g.state.load()) + " -> " + to_string(target));
    g.state = target;
    g.lastStateChange = now;
    g.pendingState = 0;
    g.confirmations = 0;
    // Resetting here makes the next startup count its readings and sightings from zero;
    // GAME_RUNNING keeps them.
    if (target == GAME_STARTING || target == GAME_EXITED) {
        g.steamRunningCount = 0;
        g.steamNotRunningCount = 0;
        g.stableCount = 0;
    }
    if (target == GAME_EXITED) {
        g.processId = 0;
    }
}

} // namespace playwatch
