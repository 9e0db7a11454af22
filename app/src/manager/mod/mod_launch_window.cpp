/*
 * Decides whether placed mod records found at start-up, or left then, must stay because their game
 * may run or be starting. A LaunchWatch reads one process snapshot only when first asked and
 * shares it across records, then drops it after any record judged not running, so the next record
 * is judged by a fresh look. runState lets a young placing stay as unknown and settles a game that
 * cannot be told once its launch window has passed. report then names the records left for their
 * launch and a recheck time on the boot clock.
 */
#include "manager/mod/mod_launch_window.h"

#include "manager/mod/mod_log_tags.h"
#include "manager/mod/state/mod_enums.h"
#include "utils/log/fe_log.h"
#include "win32/boot_clock.h"
#include "win32/launch.h"
#include "win32/prefix.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace stelo {
namespace {

// The launcher's program, as the game monitor knows it.
QString launcherProgram(qint64 launcher) {
    // An unknown platform gives "", which makes launchUnderWayFor skip the launcher test and rely
    // on "wine start" alone.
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

// Whether anything tells the record's game running: its program's name, or a launcher that
// says which of its games runs (Steam, by its registry value).
bool gameCanBeTold(const PlacedFolder &record) {
    // Without either of these, placedGameRunStateAmong can only judge by processes working in the
    // record's folders.
    return !record.exeName.isEmpty() ||
           (gamePlatformOfLocalApp(record.game.launcher) == GamePlatformType::steam &&
            !record.game.launcherGameId.isEmpty());
}

// Compares loaders by file name only, so "/opt/wine/bin/wine64" counts as "wine64".
std::string baseName(const std::string &path) {
    return std::filesystem::path(path).filename().string();
}

// The names the Wine loader goes by: as Wine installs it, and as named here.
std::vector<std::string> wineLoaderNames() {
    std::vector<std::string> names{"wine", "wine64"};
    // The configured Wine program may go by another name. A duplicate of "wine" is harmless for
    // std::find.
    if (const std::optional<std::string> wine = win32::wineProgram()) {
        names.push_back(baseName(*wine));
    }
    return names;
}

// Whether argv is "wine start ...": the loader, also run by a shell when it is a script or by
// Wine's preloader, then "start" in any case.
bool isWineStartCommand(const win32::ProcessEntry &process, const std::vector<std::string> &loaders) {
    std::vector<std::string> argv{process.program};
    argv.insert(argv.end(), process.arguments.begin(), process.arguments.end());
    // Only the first two words may be the loader: word 0 is the loader itself, or a shell or
    // preloader running it. For {"/bin/sh", "/opt/x/wine", "start", "a.exe"}, word 0 is no loader,
    // word 1 is, and word 2 is "start". The first loader found decides, so one followed by
    // anything else gives false.
    for (std::size_t index = 0; index + 1 < argv.size() && index < 2; ++index) {
        if (std::find(loaders.begin(), loaders.end(), baseName(argv[index])) != loaders.end()) {
            return QString::fromStdString(argv[index + 1])
                       .compare(QLatin1String("start"), Qt::CaseInsensitive) == 0;
        }
    }
    return false;
}

// Whether a "wine start" of prefix (this one's when "") still runs: the loader's command line
// while Wine comes up, "start.exe" once it runs.
bool wineStartRunsIn(const win32::ProcessTable &processes, const QString &prefix) {
    // start.exe running in the prefix means Wine is already up and still handing the program over.
    if (programRunStateIn(processes, QStringLiteral("start.exe"), prefix) == GameRunState::running) {
        return true;
    }
    // Both sides go through comparablePath, so the same prefix spelled differently still matches;
    // "" stands for this instance's own prefix root.
    const std::string wanted = win32::comparablePath(
        prefix.isEmpty() ? win32::prefixRoot()
                         : std::filesystem::path(QFile::encodeName(prefix).toStdString()));
    const std::vector<std::string> loaders = wineLoaderNames();
    return std::any_of(
        processes.processes().begin(), processes.processes().end(), [&](const win32::ProcessEntry &process) {
            if (!isWineStartCommand(process, loaders)) {
                return false;
            }
            // A process whose prefix cannot be read is not counted.
            const std::optional<std::filesystem::path> its = win32::ProcessTable::prefixOf(process);
            return its && win32::comparablePath(*its) == wanted;
        });
}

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

// Unknown age waits the longest. An age below the start limit rechecks as often as a running game.
// Past it, an age of 60 minutes gives a quarter, 15 minutes, clamped to 10; 20 seconds would give
// 5 s, raised to 10 s.
std::chrono::milliseconds unknownGameRecheck(std::optional<qint64> ageMs) {
    constexpr std::chrono::milliseconds longest = std::chrono::minutes(10);
    if (!ageMs) {
        return longest;
    }
    if (*ageMs < gameStartLimit().count()) {
        return runningGameRecheck();
    }
    return std::clamp(std::chrono::milliseconds(*ageMs / 4), runningGameRecheck(), longest);
}

LaunchTime launchTimeNow(qint64 wallMs, qint64 bootMs) {
    // An untold boot leaves bootId "", which sends placingAgeMs to the wall clock.
    return {wallMs, bootMs, QString::fromStdString(win32::bootId().value_or(std::string()))};
}

std::optional<qint64> placingAgeMs(const PlacedFolder &record, const LaunchTime &now) {
    // The boot clock is used only when both sides know their boot. For a record at 5000 ms and now
    // at 65000 ms in the same boot, the age is 60000.
    if (!record.bootId.isEmpty() && !now.bootId.isEmpty()) {
        if (record.bootId != now.bootId || record.placedAtBootMs > now.bootMs) {
            return std::nullopt;
        }
        return now.bootMs - record.placedAtBootMs;
    }
    // A placedAtMs of 0 means the time was not recorded.
    if (record.placedAtMs <= 0 || record.placedAtMs > now.wallMs) {
        return std::nullopt;
    }
    return now.wallMs - record.placedAtMs;
}

std::optional<qint64> launchUnderWayFor(const PlacedFolder &record, const LaunchTime &now,
                                        const win32::ProcessTable &processes) {
    // Say the limit is 30 s and the start limit 5 min. Age 10 s gives 20 s without looking at
    // processes. Age 4 min 50 s with the launcher running gives min(30 s, 10 s) = 10 s. Age 5 min
    // or more gives nothing.
    const qint64 limit = launchTimeLimit().count();
    const qint64 startLimit = gameStartLimit().count();
    const std::optional<qint64> age = placingAgeMs(record, now);
    if (!age) {
        return std::nullopt;
    }
    if (*age < limit) {
        return limit - *age;
    }
    if (*age >= startLimit) {
        return std::nullopt;
    }
    const QString launcher = launcherProgram(record.game.launcher);
    const bool launcherRuns =
        !launcher.isEmpty() && programRunStateIn(processes, launcher, record.prefix) == GameRunState::running;
    if (launcherRuns || wineStartRunsIn(processes, record.prefix)) {
        return std::min(limit, startLimit - *age);
    }
    return std::nullopt;
}

// launched says whether the record's game was seen running since, which means its launch is over.
LaunchWatch::LaunchWatch(LaunchTime now, std::function<bool(const PlacedFolder &)> launched)
    : m_now(std::move(now))
    , m_launched(std::move(launched)) {}

// The snapshot is read at most once until runState resets it after a record judged not running.
const win32::ProcessTable &LaunchWatch::processes() {
    if (!m_processes) {
        m_processes = win32::ProcessTable::read();
    }
    return *m_processes;
}

GameRunState LaunchWatch::runState(const PlacedFolder &record) {
    GameRunState state = placedGameRunStateAmong(processes(), record);
    const bool launched = m_launched(record);
    // A game seen launched is not given the launch window again.
    if (state == GameRunState::notRunning && !launched) {
        if (const std::optional<qint64> dueInMs = launchUnderWayFor(record, m_now, processes())) {
            log.d(kModFilesTag,
                  QStringLiteral("placed mod files in %1 stay, the game's launch may be under way")
                      .arg(record.folder));
            m_launching.append(record);
            // Keeps the earliest due time over all launching records: 20 s then 5 s leaves 5 s.
            m_launchDueInMs = std::min(m_launchDueInMs.value_or(*dueInMs), *dueInMs);
            return GameRunState::unknown;
        }
    }
    // Its state is unknown, so no process was seen working in its folders: on a whole look at the
    // processes, once its launch is over, its game does not run.
    if (state == GameRunState::unknown && !gameCanBeTold(record) &&
        (launched ||
         placingAgeMs(record, m_now).value_or(gameStartLimit().count()) >= gameStartLimit().count()) &&
        processes().complete()) {
        log.d(kModFilesTag,
              QStringLiteral("placed mod files in %1 go: its game cannot be told, its launch is "
                             "over and no process works in its folders")
                  .arg(record.folder));
        state = GameRunState::notRunning;
    }
    if (state == GameRunState::notRunning) {
        // The record is settled next, which may take seconds: what runs after it is seen anew.
        m_processes.reset();
    }
    return state;
}

// Each record left adds its own delay and the smallest wins. Launching records share the earliest
// launch due time rather than their own.
void LaunchWatch::report(StalePlacementCleanup &result) const {
    std::optional<qint64> dueInMs;
    const auto dueIn = [&dueInMs](qint64 delayMs) {
        dueInMs = std::min(dueInMs.value_or(delayMs), delayMs);
    };
    for (const PlacedFolder &record : result.left) {
        if (m_launching.contains(record)) {
            result.launching.append(record);
            dueIn(*m_launchDueInMs);
        } else if (result.running.contains(record)) {
            dueIn(runningGameRecheck().count());
        } else {
            dueIn(unknownGameRecheck(placingAgeMs(record, m_now)).count());
        }
    }
    // The time is on the boot clock: now.bootMs 1,000,000 plus 10,000 gives 1,010,000. It is 0
    // when nothing is left.
    result.recheckAtMs = dueInMs ? m_now.bootMs + *dueInMs : 0;
}

StalePlacementCleanup cleanupAtStartUp(const QString &ownDataDir, const LaunchTime &now) {
    // At start-up no game has been seen running yet, so no launch counts as over.
    LaunchWatch watch(now, [](const PlacedFolder &) { return false; });
    StalePlacementCleanup result = cleanupStalePlacements(
        ownDataDir, [&watch](const PlacedFolder &record) { return watch.runState(record); });
    watch.report(result);
    return result;
}

StalePlacementCleanup recheckLeftPlacements(const LeftPlacementCheck &check) {
    StalePlacementCleanup result;
    QStringList dirs;
    // Each download folder is cleaned once, however many of its records are named.
    for (const LeftPlacementCheck::Record &record : check.records) {
        if (!dirs.contains(record.downloadDir)) {
            dirs.append(record.downloadDir);
        }
    }
    // find reads dir, so it only matches records of the folder being cleaned. dir is set before
    // each cleanupPlacementsIn.
    QString dir;
    const auto find = [&check, &dir](const PlacedFolder &record) {
        const auto found = std::find_if(check.records.begin(), check.records.end(),
                                        [&](const LeftPlacementCheck::Record &each) {
                                            // The placing time tells the start-up's record from a
                                            // newer placing in the same folder.
                                            return each.downloadDir == dir && each.folder == record.folder &&
                                                   each.placedAtMs == record.placedAtMs;
                                        });
        return found == check.records.end() ? nullptr : &*found;
    };
    LaunchWatch watch(check.now, [&find](const PlacedFolder &record) { return find(record)->launched; });
    for (const QString &each : dirs) {
        dir = each;
        const StalePlacementCleanup folder = cleanupPlacementsIn(dir, [&](const PlacedFolder &record) {
            // Records not named in the check count as running, so the cleanup leaves them
            // untouched.
            return find(record) != nullptr ? watch.runState(record) : GameRunState::running;
        });
        result.cleaned += folder.cleaned;
        // Only the named records are reported, so this instance's own placings stay out of the
        // result.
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
