#include "manager/mod/mod_launch_window.h"

#include "manager/mod/mod_log_tags.h"
#include "manager/mod/state/mod_enums.h"
#include "utils/log/fe_log.h"
#include "win32/launch.h"

#include <algorithm>
#include <functional>

namespace stelo {
namespace {

// The launcher's program, as the game monitor knows it.
QString launcherProgram(qint64 launcher) {
    switch (gamePlatformOfLocalApp(launcher)) {
    case GamePlatformType::steam:
        return QStringLiteral("Steam.exe");
    case GamePlatformType::vortia:
        return QStringLiteral("Vortia.exe");
    case GamePlatformType::epic:
        return QStringLiteral("EpicGamesLauncher.exe");
    case GamePlatformType::unknown:
        break;
    }
    return {};
}

// The run state of placed records' games for one check, from one look at the processes, taken
// when the first record asks: a record whose launch may be under way may run; it is kept with
// the time to check it again.
class LaunchWatch {
public:
    LaunchWatch(qint64 nowMs, std::function<bool(const PlacedFolder &)> launched)
        : m_nowMs(nowMs)
        , m_launched(std::move(launched)) {}

    GameRunState runState(const PlacedFolder &record) {
        if (!m_processes) {
            m_processes = win32::ProcessTable::read();
        }
        const GameRunState state = placedGameRunStateAmong(*m_processes, record);
        const std::optional<qint64> until = state == GameRunState::notRunning && !m_launched(record)
                                                ? launchUnderWayUntil(record, m_nowMs, *m_processes)
                                                : std::nullopt;
        if (!until) {
            return state;
        }
        log.d(kModFilesTag, QStringLiteral("placed mod files in %1 stay, the game's launch may be under way")
                                .arg(record.folder));
        m_launching.append(record);
        m_launchDueAtMs = std::min(m_launchDueAtMs.value_or(*until), *until);
        return GameRunState::unknown;
    }

    // Names in result the records it left for their launch, and when to check the records left
    // again: at the first launch's end, and soon while any is left for its game.
    void report(StalePlacementCleanup &result) const {
        std::optional<qint64> due;
        const auto dueBy = [&due](qint64 atMs) {
            due = std::min(due.value_or(atMs), atMs);
        };
        for (const PlacedFolder &record : result.left) {
            if (m_launching.contains(record)) {
                result.launching.append(record);
                dueBy(*m_launchDueAtMs);
            } else {
                dueBy(m_nowMs + runningGameRecheck().count());
            }
        }
        result.recheckAtMs = due.value_or(0);
    }

private:
    qint64 m_nowMs = 0;
    std::function<bool(const PlacedFolder &)> m_launched;
    std::optional<win32::ProcessTable> m_processes;
    QList<PlacedFolder> m_launching;
    std::optional<qint64> m_launchDueAtMs;
};

} // namespace

std::chrono::milliseconds launchTimeLimit() {
    return win32::kWineStartLimit;
}

std::chrono::milliseconds gameStartLimit() {
    return win32::kGameStartLimit;
}

std::chrono::milliseconds runningGameRecheck() {
    return std::chrono::seconds(10);
}

std::optional<qint64> launchUnderWayUntil(const PlacedFolder &record, qint64 nowMs,
                                          const win32::ProcessTable &processes) {
    const qint64 limit = launchTimeLimit().count();
    const qint64 startLimit = gameStartLimit().count();
    if (record.placedAtMs <= 0 || record.placedAtMs > nowMs) {
        return std::nullopt;
    }
    if (nowMs - record.placedAtMs < limit) {
        return record.placedAtMs + limit;
    }
    const QString launcher = launcherProgram(record.game.launcher);
    if (nowMs - record.placedAtMs < startLimit && !launcher.isEmpty() &&
        programRunStateIn(processes, launcher, record.prefix) == GameRunState::running) {
        return std::min(nowMs + limit, record.placedAtMs + startLimit);
    }
    return std::nullopt;
}

StalePlacementCleanup cleanupAtStartUp(const QString &ownDataDir, qint64 nowMs) {
    LaunchWatch watch(nowMs, [](const PlacedFolder &) { return false; });
    StalePlacementCleanup result = cleanupStalePlacements(
        ownDataDir, [&watch](const PlacedFolder &record) { return watch.runState(record); });
    watch.report(result);
    return result;
}

StalePlacementCleanup recheckLeftPlacements(const LeftPlacementCheck &check) {
    StalePlacementCleanup result;
    QStringList dirs;
    for (const LeftPlacementCheck::Record &record : check.records) {
        if (!dirs.contains(record.downloadDir)) {
            dirs.append(record.downloadDir);
        }
    }
    QString dir;
    const auto find = [&check, &dir](const PlacedFolder &record) {
        const auto found = std::find_if(check.records.begin(), check.records.end(),
                                        [&](const LeftPlacementCheck::Record &each) {
                                            return each.downloadDir == dir && each.folder == record.folder &&
                                                   each.placedAtMs == record.placedAtMs;
                                        });
        return found == check.records.end() ? nullptr : &*found;
    };
    LaunchWatch watch(check.nowMs, [&find](const PlacedFolder &record) { return find(record)->launched; });
    for (const QString &each : dirs) {
        dir = each;
        const StalePlacementCleanup folder = cleanupPlacementsIn(dir, [&](const PlacedFolder &record) {
            return find(record) != nullptr ? watch.runState(record) : GameRunState::running;
        });
        result.cleaned += folder.cleaned;
        for (const PlacedFolder &record : folder.left) {
            if (find(record) != nullptr) {
                result.left.append(record);
            }
        }
        for (const PlacedFolder &record : folder.running) {
            if (find(record) != nullptr) {
                result.running.append(record);
            }
        }
    }
    watch.report(result);
    return result;
}

} // namespace stelo
