/*
 * Turns (stored row, installed game) pairs into placement jobs and removal targets and hands the
 * file work to workers through _compute, so the coroutines here only gather and sort results.
 * copyModFilesForMod builds one ModPlacementJob from the pairs whose mod folder is valid, maps the
 * folders the worker reports failed back to pairs, then writes version files and takes back every
 * placed pair whose version file could not be written. checkGameModFiles splits pairs by game and
 * starts one copyModFilesForMod per game before awaiting any. The removal paths first turn pairs
 * into RemovalTarget lists, and the worker callbacks work on those lists.
 */
#include "manager/mod/mod_file_placer.h"

#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_launch_window.h"
#include "manager/mod/mod_log_tags.h"
#include "manager/mod/mod_paths.h"
#include "manager/mod/mod_placement.h"
#include "utils/async/compute.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_utils.h"

#include <QDir>

#include <algorithm>

namespace stelo {
namespace {

// Builds a log text from field(pair) of each pair, joined with ", "; no pairs give an empty text.
QString joined(const QList<GamePair> &pairs, const std::function<QString(const GamePair &)> &field) {
    QStringList texts;
    for (const GamePair &pair : pairs) {
        texts.append(field(pair));
    }
    return texts.join(QStringLiteral(", "));
}

// What removing one pair's files needs: the game's download dir (where its journal lives), the mod
// folder ("" when modPathOf gives nothing) and the install path.
struct RemovalTarget {
    QString downloadDir;
    QString folder;
    QString installPath;
};

// One target per pair, in pair order, so the per-target results of removeTargets line up index for
// index with the pairs.
QList<RemovalTarget> removalTargets(const QList<GamePair> &pairs) {
    QList<RemovalTarget> targets;
    for (const GamePair &pair : pairs) {
        targets.append({modDownloadDir(pair.first.gameId), modPathOf(pair).value_or(QString()),
                        pair.second.installPath.value_or(QString())});
    }
    return targets;
}

// Runs on a worker and removes the targets one after another; each result is what
// removePlacedModFiles returned for that target.
QList<bool> removeTargets(const QList<RemovalTarget> &targets) {
    QList<bool> results;
    for (const RemovalTarget &target : targets) {
        results.append(removePlacedModFiles(target.downloadDir, target.folder, target.installPath));
    }
    return results;
}

// The placed record of target's folder, when there is one.
std::optional<PlacedFolder> placedRecordOf(const RemovalTarget &target) {
    // An empty folder skips the journal read and gives no record; so does a journal that cannot be
    // loaded, or a record that is not in the placed state (displacing or restoring).
    std::optional<ModJournal> journal =
        target.folder.isEmpty() ? std::nullopt : loadModJournal(target.downloadDir);
    // find matches the folder ignoring case and takes the first record that matches.
    const PlacedFolder *record = journal ? journal->find(target.folder) : nullptr;
    return record != nullptr && record->state == PlacedFolder::State::placed ? std::optional(*record)
                                                                             : std::nullopt;
}

// Only targets whose placed record's game is judged notRunning are removed now; the others get
// false in removed and go to result.left. Example: three targets where the second's game still
// runs give removed [r1, false, r3], left.left [rec2] and left.running [rec2].
GameEndRemoval removeTargetsAtGameEnd(const QList<RemovalTarget> &targets, const LaunchTime &now) {
    GameEndRemoval result;
    // The function given to the watch returns true for every record.
    LaunchWatch watch(now, [](const PlacedFolder &) { return true; });
    for (const RemovalTarget &target : targets) {
        const std::optional<PlacedFolder> record = placedRecordOf(target);
        // A target without a placed record is not asked of the watch: it counts as not running and
        // is removed.
        const GameRunState state = record ? watch.runState(*record) : GameRunState::notRunning;
        if (state == GameRunState::notRunning) {
            result.removed.append(
                removePlacedModFiles(target.downloadDir, target.folder, target.installPath));
            continue;
        }
        // record is set here: without one the state is notRunning and the loop has already
        // continued.
        log.d(kModFilesTag,
              QStringLiteral("placed mod files in %1 stay at the game's end, the game %2")
                  .arg(record->folder, state == GameRunState::running ? QStringLiteral("still runs")
                                                                      : QStringLiteral("may run")));
        result.removed.append(false);
        result.left.left.append(*record);
        if (state == GameRunState::running) {
            result.left.running.append(*record);
        }
    }
    // The watch reports once, after every target has been judged, with the whole left set.
    watch.report(result.left);
    return result;
}

} // namespace

std::optional<QString> modPathOf(const GamePair &pair) {
    return modPathIn(pair.second.installPath, pair.first.modRelativePath);
}

QCoro::Task<QList<GamePair>> copyModFilesForMod(qint64 version, qint64 gameId, QList<GamePair> pairs,
                                                LaunchTime placedAt) {
    log.d(kModFilesTag, QStringLiteral("_copyModFilesForMod modId: %1 for game [%2]")
                            .arg(gameId)
                            .arg(joined(pairs, [](const GamePair &pair) { return pair.first.gameName; })));
    // The job carries the game id as text, the archive and download dir, a targets list filled
    // below, and placedAt's wall time, boot time and boot id.
    ModPlacementJob job{QString::number(gameId), modArchivePath(gameId), modDownloadDir(gameId), {},
                        placedAt.wallMs,         placedAt.bootMs,        placedAt.bootId};
    QList<qsizetype> invalid;
    // A pair whose mod folder is invalid is kept out of the job and remembered by index, so it
    // fails without anything being written.
    for (qsizetype index = 0; index < pairs.size(); ++index) {
        const std::optional<QString> folder = modPathOf(pairs.at(index));
        if (!folder) {
            log.w(kModFilesTag, QStringLiteral("_copyModFilesForMod modId: %1, invalid mod folder %2 in %3")
                                    .arg(gameId)
                                    .arg(pairs.at(index).first.modRelativePath.value_or(QString()),
                                         pairs.at(index).second.installPath.value_or(QString())));
            invalid.append(index);
            continue;
        }
        const LocalApp &app = pairs.at(index).second;
        job.targets.append({*folder, app.installPath.value_or(QString()), app.exeBaseName.value_or(QString()),
                            app.platformType, app.appId});
    }
    QStringList failedFolders;
    // When every pair was invalid the worker is not called and no folder fails.
    if (!job.targets.isEmpty()) {
        failedFolders = co_await _compute(&placeModFiles, job, QStringLiteral("modCopy"));
    }
    QList<qsizetype> failedIndexes = invalid;
    // Each failed folder is matched, by exact string comparison, to the first valid pair with that
    // mod path; the break stops there, so a folder shared by two pairs marks only the first.
    for (const QString &folder : failedFolders) {
        for (qsizetype index = 0; index < pairs.size(); ++index) {
            if (!invalid.contains(index) && modPathOf(pairs.at(index)) == folder) {
                if (!failedIndexes.contains(index)) {
                    failedIndexes.append(index);
                }
                break;
            }
        }
    }
    QList<GamePair> failed;
    QList<GamePair> placed;
    QStringList tagPaths;
    // Failed pairs are kept in pair order. A pair that did not fail but has an empty install path
    // is neither failed nor placed. Example: A invalid, B whose folder failed, C placed, D with no
    // install path give failed [A, B], placed [C], tagPaths [C's path].
    for (qsizetype index = 0; index < pairs.size(); ++index) {
        if (failedIndexes.contains(index)) {
            failed.append(pairs.at(index));
        } else if (!pairs.at(index).second.installPath.value_or(QString()).isEmpty()) {
            placed.append(pairs.at(index));
            tagPaths.append(*pairs.at(index).second.installPath);
        }
    }
    const QString versionText = QString::number(version);
    // versionText is captured by value, so the worker's function holds its own copy.
    auto writeVersionFiles = [versionText](const QStringList &paths) {
        return generatorModTagFile(paths, versionText);
    };
    // The returned set is matched against install paths below: the paths whose version file could
    // not be written.
    const QSet<QString> versionFailures =
        co_await _compute(writeVersionFiles, tagPaths, QStringLiteral("modTag"));
    // Without its version file a placing is not known ours once its folder's identity changes: it
    // is taken back as a failed step is.
    QList<GamePair> untagged;
    for (const GamePair &pair : placed) {
        // installPath is set for every placed pair, by the filter above.
        if (versionFailures.contains(*pair.second.installPath)) {
            untagged.append(pair);
        }
    }
    if (!untagged.isEmpty()) {
        // The removal's result is not looked at: the pair counts as failed whatever it returns.
        co_await removeModFilesOfPairs(untagged);
        failed.append(untagged);
    }
    if (failed.isEmpty()) {
        log.d(kModFilesTag, QStringLiteral("_copyModFilesForMod modId: %1, success").arg(gameId));
    } else {
        log.w(kModFilesTag, QStringLiteral("_copyModFilesForMod modId: %1, failedGameList %2")
                                .arg(gameId)
                                .arg(joined(failed, [](const GamePair &pair) {
                                    return pair.second.installPath.value_or(QString());
                                })));
    }
    // Invalid and failed pairs come first in pair order, then the untagged ones.
    co_return failed;
}

QCoro::Task<QList<GamePair>> checkGameModFiles(QList<GamePair> pairs,
                                               std::function<qint64(qint64 gameId)> installedVersion,
                                               LaunchTime placedAt) {
    log.d(kModRepoTag, QStringLiteral("_checkGameModFiles"));
    // order keeps the games in first-seen order, which QHash iteration does not give.
    QList<qint64> order;
    QHash<qint64, QList<GamePair>> groups;
    for (const GamePair &pair : pairs) {
        if (!groups.contains(pair.first.gameId)) {
            order.append(pair.first.gameId);
        }
        groups[pair.first.gameId].append(pair);
    }
    // Every task is started before the first is awaited, so the games' placings run side by side.
    std::vector<QCoro::Task<QList<GamePair>>> running;
    for (qint64 gameId : order) {
        running.push_back(
            copyModFilesForMod(installedVersion(gameId), gameId, groups.value(gameId), placedAt));
    }
    QList<GamePair> failed;
    // Awaiting in order makes the failed pairs come game after game, in first-seen order.
    for (auto &task : running) {
        const QList<GamePair> groupFailed = co_await std::move(task);
        failed.append(groupFailed);
    }
    co_return failed;
}

QCoro::Task<QList<bool>> removeModFilesOfPairs(QList<GamePair> pairs) {
    const QList<RemovalTarget> targets = removalTargets(pairs);
    co_return co_await _compute(&removeTargets, targets, QStringLiteral("modRemove"));
}

// The workers' callbacks capture locals of the coroutine, never its parameters.
QCoro::Task<GameEndRemoval> removeModFilesAtGameEnd(QList<GamePair> pairs, LaunchTime now) {
    const QList<RemovalTarget> targets = removalTargets(pairs);
    const LaunchTime at = now;
    const auto remove = [at](const QList<RemovalTarget> &each) {
        return removeTargetsAtGameEnd(each, at);
    };
    co_return co_await _compute(remove, targets, QStringLiteral("modRemove"));
}

QCoro::Task<StalePlacementCleanup> cleanupStaleModFiles(LaunchTime now) {
    // cleanupAtStartUp runs on a worker with the cleaned own data dir.
    const QString ownDataDir = QDir::cleanPath(WindowsUtils::getOwnDataDir(QString()));
    const LaunchTime at = now;
    const auto cleanup = [at](const QString &dir) {
        return cleanupAtStartUp(dir, at);
    };
    co_return co_await _compute(cleanup, ownDataDir, QStringLiteral("modRemove"));
}

QCoro::Task<StalePlacementCleanup> recheckLeftModFiles(QList<PlacedFolder> records,
                                                       QList<PlacedFolder> launched, LaunchTime now) {
    // Each record is checked with its game's download dir, folder and placing time, and whether it
    // is among launched, compared by PlacedFolder equality.
    LeftPlacementCheck check;
    check.now = now;
    for (const PlacedFolder &record : records) {
        check.records.append({modDownloadDir(record.game.gameId), record.folder, record.placedAtMs,
                              launched.contains(record)});
    }
    co_return co_await _compute(&recheckLeftPlacements, check, QStringLiteral("modRemove"));
}

QCoro::Task<bool> placedForRunningGame(qint64 gameId) {
    co_return co_await _compute(
        [](const QString &dir) {
            // A journal that cannot be loaded counts as nothing placed for a running game.
            const std::optional<ModJournal> journal = loadModJournal(dir);
            // One look at the processes serves every record.
            std::optional<win32::ProcessTable> processes;
            // any_of stops at the first placed record whose game runs or may run; displacing and
            // restoring records are skipped.
            return journal && std::any_of(journal->folders.begin(), journal->folders.end(),
                                          [&processes](const PlacedFolder &record) {
                                              if (record.state != PlacedFolder::State::placed) {
                                                  return false;
                                              }
                                              if (!processes) {
                                                  // The process table is read at the first placed
                                                  // record only, and never when the journal has no
                                                  // placed record.
                                                  processes = win32::ProcessTable::read();
                                              }
                                              return placedGameRunStateAmong(*processes, record) !=
                                                     GameRunState::notRunning;
                                          });
        },
        modDownloadDir(gameId), QStringLiteral("modRemove"));
}

} // namespace stelo
