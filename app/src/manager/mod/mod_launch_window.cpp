#include "manager/mod/mod_launch_window.h"

#include "manager/mod/mod_log_tags.h"
#include "manager/mod/state/mod_enums.h"
#include "utils/log/fe_log.h"
#include "win32/launch.h"

#include <algorithm>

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

// The run state of placed records' games for one clean-up: a record whose launch may be under
// way may run; it is kept with the time to check it again.
struct LaunchWatch {
    qint64 nowMs = 0;
    bool launcherCounts = false;
    QList<PlacedFolder> launching{};
    qint64 recheckAtMs = 0;

    GameRunState runState(const PlacedFolder &record) {
        const GameRunState state = placedGameRunState(record);
        const std::optional<qint64> until = state == GameRunState::notRunning
                                                ? launchUnderWayUntil(record, nowMs, launcherCounts)
                                                : std::nullopt;
        if (!until) {
            return state;
        }
        log.d(kModFilesTag, QStringLiteral("placed mod files in %1 stay, the game's launch may be under way")
                                .arg(record.folder));
        launching.append(record);
        recheckAtMs = std::max(recheckAtMs, *until);
        return GameRunState::unknown;
    }

    // Names in result the records it left for their launch.
    void report(StalePlacementCleanup &result) const {
        for (const PlacedFolder &record : result.left) {
            if (launching.contains(record)) {
                result.launching.append(record);
            }
        }
        result.recheckAtMs = result.launching.isEmpty() ? 0 : recheckAtMs;
    }
};

} // namespace

std::chrono::milliseconds launchTimeLimit() {
    return win32::kWineStartLimit;
}

std::optional<qint64> launchUnderWayUntil(const PlacedFolder &record, qint64 nowMs, bool launcherCounts) {
    const qint64 limit = launchTimeLimit().count();
    if (record.placedAtMs <= 0 || record.placedAtMs > nowMs) {
        return std::nullopt;
    }
    if (nowMs - record.placedAtMs < limit) {
        return record.placedAtMs + limit;
    }
    const QString launcher = launcherProgram(record.game.launcher);
    if (launcherCounts && !launcher.isEmpty() &&
        programRunStateIn(launcher, record.prefix) == GameRunState::running) {
        return nowMs + limit;
    }
    return std::nullopt;
}

StalePlacementCleanup cleanupAtStartUp(const QString &ownDataDir, qint64 nowMs) {
    LaunchWatch watch{nowMs, true};
    StalePlacementCleanup result = cleanupStalePlacements(
        ownDataDir, [&watch](const PlacedFolder &record) { return watch.runState(record); });
    watch.report(result);
    return result;
}

StalePlacementCleanup recheckLaunches(const LaunchRecheck &recheck) {
    StalePlacementCleanup result;
    LaunchWatch watch{recheck.nowMs, false};
    QStringList dirs;
    for (const LaunchRecheck::Record &record : recheck.records) {
        if (!dirs.contains(record.downloadDir)) {
            dirs.append(record.downloadDir);
        }
    }
    for (const QString &dir : dirs) {
        const auto rechecked = [&recheck, &dir](const PlacedFolder &record) {
            return std::any_of(recheck.records.begin(), recheck.records.end(),
                               [&](const LaunchRecheck::Record &each) {
                                   return each.downloadDir == dir && each.folder == record.folder &&
                                          each.placedAtMs == record.placedAtMs;
                               });
        };
        const StalePlacementCleanup folder = cleanupPlacementsIn(dir, [&](const PlacedFolder &record) {
            return rechecked(record) ? watch.runState(record) : GameRunState::running;
        });
        result.cleaned += folder.cleaned;
        for (const PlacedFolder &record : folder.left) {
            if (rechecked(record)) {
                result.left.append(record);
            }
        }
    }
    watch.report(result);
    return result;
}

} // namespace stelo
