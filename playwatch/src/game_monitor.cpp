#include "game_monitor.h"

#include "game_state.h"
#include "status_entry.h"
#include "trace.h"

#include "win32/unicode.h"

#include <pthread.h>

namespace playwatch {

using stelo::engine::EncodableMap;
using stelo::engine::EncodableValue;

GameMonitor::GameMonitor(std::shared_ptr<EventSinkSlot> sinks, std::shared_ptr<SystemProbes> probes,
                         std::shared_ptr<const MonitorClock> clock, MonitorSettings settings)
    : m_sinks(std::move(sinks))
    , m_probes(std::move(probes))
    , m_clock(std::move(clock))
    , m_settings(settings)
    , m_stateMachine(*m_probes, *m_clock,
                     {[this](GameInstance &game) { NotifyStateChange(game); },
                      [this](const std::shared_ptr<GameInstance> &game) {
                          EraseExitedGame(game);
                      }}) {}

GameMonitor::~GameMonitor() {
    {
        std::lock_guard sleepLock(m_sleepMutex);
        m_isMonitoring = false;
    }
    m_wake.notify_all();
    std::lock_guard lock(m_monitorMutex);
    if (m_monitorThread.joinable()) {
        m_monitorThread.join();
    }
}

bool GameMonitor::AddGame(const EncodableValue &arguments) {
    std::lock_guard lock(m_gamesMutex);
    const EncodableValue *idValue = arguments.find("gameId");
    const std::string *gameId = idValue ? idValue->getIf<std::string>() : nullptr;
    if (!gameId) {
        return false;
    }
    traceOut("addGame gameId: " + *gameId);

    const auto existing = m_games.find(*gameId);
    if (existing != m_games.end() && existing->second->state.load() != GAME_EXITED) {
        traceErr("addGame gameId exist: " + *gameId);
        return true;
    }
    const bool wasEmpty = m_games.empty();
    if (wasEmpty) {
        traceErr("addGame gameId add to list: " + *gameId);
    }
    auto game = NewGame(*gameId, arguments);
    if (!game) {
        return false;
    }
    m_games[*gameId] = std::move(game);
    traceOut(std::string("addGame begin: ") + (wasEmpty ? "1" : "0"));
    if (wasEmpty) {
        StartMonitoring();
    }
    return true;
}

std::shared_ptr<GameInstance> GameMonitor::NewGame(const std::string &gameId,
                                                   const EncodableValue &arguments) {
    const EncodableValue *platform = arguments.find("platform");
    const EncodableValue *exeValue = arguments.find("exeName");
    const std::string *exeName = exeValue ? exeValue->getIf<std::string>() : nullptr;
    if (!platform || !exeName) {
        return nullptr;
    }
    auto game = std::make_shared<GameInstance>();
    game->gameId = gameId;
    if (const int32_t *code = platform->getIf<int32_t>()) {
        game->platform = *code;
        traceOut("addGame platform: " + std::to_string(*code));
    }
    game->exeName = stelo::win32::utf8ToUtf16(*exeName);
    traceOut("addGame exeName: " + stelo::win32::utf16ToUtf8(game->exeName));
    game->lastStateChange = m_clock->now();
    game->lastNotifyTime = game->lastStateChange;
    traceOut("addGame lastStateChange: " + std::to_string(game->lastStateChange.time_since_epoch().count()));
    return game;
}

void GameMonitor::RemoveGame(const std::string &gameId) {
    bool nowEmpty = false;
    {
        std::lock_guard lock(m_gamesMutex);
        nowEmpty = m_games.erase(gameId) > 0 && m_games.empty();
    }
    if (nowEmpty) {
        StopMonitoring();
    }
}

void GameMonitor::RemoveAllGames() {
    bool heldAny = false;
    {
        std::lock_guard lock(m_gamesMutex);
        heldAny = !m_games.empty();
        m_games.clear();
    }
    if (heldAny) {
        StopMonitoring();
    }
}

void GameMonitor::StopPlaywatch() {
    {
        std::lock_guard lock(m_gamesMutex);
        m_games.clear();
    }
    StopMonitoring();
}

void GameMonitor::StartMonitoring() {
    std::lock_guard lock(m_monitorMutex);
    if (m_monitorThread.joinable()) {
        if (m_isMonitoring.load()) {
            return;
        }
        m_monitorThread.join();
    }
    m_isMonitoring = true;
    if (!m_settings.manualTicks) {
        try {
            m_monitorThread = std::thread([this] { MonitorLoop(); });
        } catch (...) {
            m_isMonitoring = false;
            throw;
        }
    }
    traceOut("StartMonitoring is_monitoring_: 1");
}

void GameMonitor::StopMonitoring() {
    if (!m_isMonitoring.load()) {
        return;
    }
    std::lock_guard lock(m_monitorMutex);
    {
        std::lock_guard sleepLock(m_sleepMutex);
        m_isMonitoring = false;
    }
    m_wake.notify_all();
    if (m_monitorThread.joinable()) {
        m_monitorThread.join();
        traceOut("StopMonitoring join" + std::to_string(m_isMonitoring.load() ? 1 : 0));
    }
}

EncodableValue GameMonitor::BuildStatusMap() const {
    EncodableMap statuses;
    std::lock_guard lock(m_gamesMutex);
    statuses.reserve(m_games.size());
    for (const auto &[key, game] : m_games) {
        statuses.emplace_back(key, BuildStatusEntry(*game));
    }
    return statuses;
}

std::vector<std::shared_ptr<GameInstance>> GameMonitor::TakeSnapshot() {
    std::vector<std::shared_ptr<GameInstance>> snapshot;
    std::size_t count = 0;
    {
        std::lock_guard lock(m_gamesMutex);
        if (!m_games.empty() && m_isMonitoring.load()) {
            snapshot.reserve(m_games.size());
            for (const auto &entry : m_games) {
                snapshot.push_back(entry.second);
            }
            return snapshot;
        }
        // Cleared while the games lock is held: an addGame after this point sees the loop as
        // ended and starts a new one, so a registered game is never left unwatched.
        m_isMonitoring = false;
        count = m_games.size();
    }
    traceOut("MonitorLoop exiting (games: " + std::to_string(count) + ")");
    return snapshot;
}

bool GameMonitor::RunTick() {
    const auto snapshot = TakeSnapshot();
    if (snapshot.empty()) {
        return false;
    }
    m_probes->beginTick();
    for (const auto &game : snapshot) {
        m_stateMachine.UpdateGameState(game);
    }
    return true;
}

void GameMonitor::MonitorLoop() {
    pthread_setname_np(pthread_self(), "playwatch");
    while (RunTick()) {
        SleepOneTick();
    }
}

void GameMonitor::SleepOneTick() {
    const auto until = std::chrono::steady_clock::now() + m_settings.tick;
    std::unique_lock lock(m_sleepMutex);
    m_wake.wait_until(lock, until, [this] { return !m_isMonitoring.load(); });
}

void GameMonitor::NotifyStateChange(GameInstance &game) {
    if (m_sinks->empty()) {
        return;
    }
    const auto now = m_clock->now();
    const int32_t state = game.state.load();
    if (game.platform == PLATFORM_STEAM && state == GAME_RUNNING && game.lastNotifiedState == GAME_STARTING &&
        now - game.lastNotifyTime < kNotifyHoldBack) {
        traceOut("Filtering rapid STARTING->RUNNING transition: delaying notification");
        return;
    }
    game.lastNotifiedState = state;
    game.lastNotifyTime = now;
    traceOut("Notifying state change: " + StateToString(state) + " for game " + game.gameId);
    const EncodableValue statuses = BuildStatusMap();
    m_sinks->send(statuses);
}

void GameMonitor::EraseExitedGame(const std::shared_ptr<GameInstance> &game) {
    std::lock_guard lock(m_gamesMutex);
    const auto it = m_games.find(game->gameId);
    // A relaunch may have put a fresh record under the key since this one exited.
    if (it != m_games.end() && it->second == game) {
        m_games.erase(it);
    }
}

} // namespace playwatch
