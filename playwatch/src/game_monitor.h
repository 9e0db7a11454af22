#pragma once

// The game registry and the one monitor thread that walks it. The first game added starts the
// thread; it runs one state step per game per tick (the first tick at once) and ends by itself
// at the first tick that finds the registry empty.
//
// Locks: the games lock guards the registry, the monitor lock the thread object. The games lock
// is taken before the monitor lock, never after it, and StopMonitoring is never called with the
// games lock held, because the loop needs that lock to see that it must end. The sink lock (in
// EventSinkSlot) is never held together with either.

#include "game_instance.h"
#include "game_state_machine.h"
#include "monitor_clock.h"
#include "system_probes.h"

#include "engine/encodable_value.h"
#include "engine/event_sink_slot.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace playwatch {

using stelo::engine::EventSinkSlot;

struct MonitorSettings {
    std::chrono::milliseconds tick{1000};
    // Tests and the benchmark drive the ticks through RunTick themselves; no thread is started.
    bool manualTicks = false;
};

class GameMonitor {
public:
    static constexpr std::chrono::seconds kNotifyHoldBack{5};

    GameMonitor(std::shared_ptr<EventSinkSlot> sinks, std::shared_ptr<SystemProbes> probes,
                std::shared_ptr<const MonitorClock> clock, MonitorSettings settings = {});
    GameMonitor(const GameMonitor &) = delete;
    GameMonitor &operator=(const GameMonitor &) = delete;
    // Ends the loop and joins the thread, also one whose loop ended by itself.
    ~GameMonitor();

    // Registers the game described by the "addGame" argument map; false when the arguments are
    // invalid, in which case nothing is registered. A key already registered is left as it is,
    // unless its game has exited: then a fresh record takes its place, so that a relaunch is
    // followed too. Throws std::system_error when the monitor thread cannot be started (the game
    // stays registered).
    bool AddGame(const stelo::engine::EncodableValue &arguments);
    // Each stops the monitor when it leaves the registry empty.
    void RemoveGame(const std::string &gameId);
    void RemoveAllGames();
    void StopPlaywatch();

    void StartMonitoring();
    void StopMonitoring();

    // The status map: every registered game's entry under its key, in key order.
    stelo::engine::EncodableValue BuildStatusMap() const;

    // One tick of the loop: a step for every registered game. False, with the loop marked as
    // ended, when the registry is empty or the loop is no longer wanted.
    bool RunTick();

    bool isMonitoring() const { return m_isMonitoring.load(); }

private:
    void MonitorLoop();
    void SleepOneTick();
    std::vector<std::shared_ptr<GameInstance>> TakeSnapshot();
    void NotifyStateChange(GameInstance &game);
    void EraseExitedGame(const std::shared_ptr<GameInstance> &game);
    std::shared_ptr<GameInstance> NewGame(const std::string &gameId,
                                          const stelo::engine::EncodableValue &arguments);

    std::shared_ptr<EventSinkSlot> m_sinks;
    std::shared_ptr<SystemProbes> m_probes;
    std::shared_ptr<const MonitorClock> m_clock;
    MonitorSettings m_settings;
    GameStateMachine m_stateMachine;

    std::map<std::string, std::shared_ptr<GameInstance>> m_games;
    mutable std::mutex m_gamesMutex;
    std::mutex m_monitorMutex;
    std::thread m_monitorThread;
    std::atomic<bool> m_isMonitoring{false};

    // Lets StopMonitoring cut the loop's sleep short instead of waiting out the tick.
    std::mutex m_sleepMutex;
    std::condition_variable m_wake;
};

} // namespace playwatch
