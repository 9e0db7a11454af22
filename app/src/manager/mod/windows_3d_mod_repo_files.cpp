// The file side of the mod repository: installation, update, reinstallation and removal of a
// game's mod and the placing at game start. The file work itself lives in the units it calls.

#include "manager/database/local_database.h"
#include "manager/local_apps/local_apps_repo.h"
#include "manager/mod/list/stelo_game_bean_ext.h"
#include "manager/mod/mod_archive_download.h"
#include "manager/mod/mod_file_placer.h"
#include "manager/mod/mod_launch_window.h"
#include "manager/mod/mod_log_tags.h"
#include "manager/mod/scoped_mark.h"
#include "manager/mod/windows_3d_mod_repo.h"
#include "manager/report/report_events.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "win32/boot_clock.h"

#include <QTimer>

#include <optional>

namespace stelo {
namespace {

// Text for a report field: the number, or "null" when the value is unset.
QString numberOrNull(const std::optional<qint64> &value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

// Dereferences both pointers of each pair into plain values for the placer functions, keeping the
// order, so index i of the result is pairs[i]; callers map results back by that index or by
// equality.
QList<GamePair> values(const InstalledGameList &pairs) {
    QList<GamePair> list;
    for (const InstalledGame &pair : pairs) {
        list.append({*pair.first, *pair.second});
    }
    return list;
}

} // namespace

// Linear search of the loaded list that returns a copy, so a later reload of the list cannot
// change what the caller holds; nullopt when no list is loaded or no id matches, and the first
// match wins on duplicate ids.
std::optional<SteloGameBean> Windows3DModRepo::findEntry(qint64 gameId) const {
    if (!m_steloList) {
        return std::nullopt;
    }
    for (const SteloGameBean &entry : m_steloList->games) {
        if (entry.id == gameId) {
            return entry;
        }
    }
    return std::nullopt;
}

// Searches the rows cached by the last _loadSupportGamesFromDb, not the database itself; the first
// match wins, and nullptr means the game has no stored mod row.
SteloGameDaoPtr Windows3DModRepo::findStoredRow(qint64 gameId) const {
    for (const SteloGameDaoPtr &row : m_supportGamesInDb) {
        if (row->gameId == gameId) {
            return row;
        }
    }
    return nullptr;
}

// Does nothing when no reportEvent service was given.
void Windows3DModRepo::report(const QString &eventName, const ReportParams &params) const {
    if (m_services.reportEvent) {
        m_services.reportEvent(eventName, params);
    }
}

// An empty string when modPathOf yields nothing for the pair.
QString Windows3DModRepo::_getModPath(const InstalledGame &pair) {
    return modPathOf({*pair.first, *pair.second}).value_or(QString());
}

// Runs the install through m_gate under this game's id, so it waits for, and is never run beside,
// any placement, removal, update or deletion of the same game; the label also carries the
// withConfig flag.
QCoro::Task<ModResultEnum> Windows3DModRepo::installMod(qint64 gameId, bool withConfig) {
    co_return co_await m_gate.run<ModResultEnum>(
        gameId, QStringLiteral("install/%1").arg(withConfig),
        [this, gameId, withConfig] { return _installModNow(gameId, withConfig); });
}

// The progress marks are only set up when the game is in the loaded list; a missing entry still
// runs _installMod (which then fails) and still sends a report with "null" fields.
QCoro::Task<ModResultEnum> Windows3DModRepo::_installModNow(qint64 gameId, bool withConfig) {
    log.d(kModRepoTag,
          QStringLiteral("install %1, withConfig %2").arg(gameId).arg(withConfig ? "true" : "false"));
    const std::optional<SteloGameBean> entry = findEntry(gameId);
    std::optional<ScopedMark> installing;
    std::optional<ScopedMark> configuring;
    if (entry) {
        installing.emplace([this, &entry] { addProgress(ModProgress::installingMods, *entry); },
                           progressEnd(ModProgress::installingMods, gameId));
        if (withConfig) {
            configuring.emplace([this, &entry] { addProgress(ModProgress::installingConfigs, *entry); },
                                progressEnd(ModProgress::installingConfigs, gameId));
        }
    }
    // Any failure of _installMod, including a missing entry or a missing mod file, is reported as
    // modDownloadFailed.
    ModResultEnum result = ModResultEnum::modDownloadFailed;
    const bool installed = co_await _installMod(gameId, withConfig);
    if (installed) {
        // Reloads the cached rows so that the placement below and later lookups see the row
        // _installMod just wrote.
        co_await _loadSupportGamesFromDb();
        const QList<qint64> ids{gameId};
        const InstalledGameList notPlaced = co_await _installModFilesForGame(ids, withConfig);
        Q_UNUSED(notPlaced)
        result = ModResultEnum::success;
    }
    // The marks end in the reverse order of their setup, and both end before the completion event
    // is sent.
    configuring.reset();
    installing.reset();

    GameModInstallCompleteEvent event;
    event.gameName = entry ? entry->name : QStringLiteral("null");
    event.installResult =
        result == ModResultEnum::success ? QStringLiteral("Success") : QStringLiteral("Failed");
    event.errorCode = QString::number(modResultNumber(result));
    event.modVersion =
        entry && entry->modFile ? QString::number(entry->modFile->version) : QStringLiteral("null");
    event.profileVersion =
        entry && entry->configFile ? QString::number(entry->configFile->version) : QStringLiteral("null");
    report(GameModInstallCompleteEvent::eventName(), event.toMap());
    co_return result;
}

// Replaces the stored row only when the archive downloaded. An old row's files are removed first,
// unless the game is running. If that removal fails, the function returns false and leaves the old
// row in place. Otherwise the old row is deleted and a new row built from the list entry is added.
// The config download's outcome never changes the result.
QCoro::Task<bool> Windows3DModRepo::_installMod(qint64 gameId, bool withConfig) {
    log.d(kModRepoTag, QStringLiteral("_installModInternal %1").arg(gameId));
    const std::optional<SteloGameBean> entry = findEntry(gameId);
    if (!entry) {
        co_return false;
    }
    // False without any download when the entry has no mod file.
    const bool downloaded = co_await _downloadModZip(*entry);
    if (withConfig) {
        // Named, not temporaries: g++ 12 mishandles class temporaries in a co_await's operand.
        const SteloGameDao row = SteloGameBeanExt::toDao(*entry);
        const QString md5 = entry->configFile ? entry->configFile->md5 : QString();
        const bool configDownloaded = co_await _downloadConfig(row, md5);
        Q_UNUSED(configDownloaded)
    }
    if (downloaded) {
        if (const SteloGameDaoPtr stored = findStoredRow(gameId)) {
            log.d(kModRepoTag, QStringLiteral("clearInstall from game ") + stored->gameName);
            const SteloGameDaoList rows{stored};
            // A running game keeps the files it was started with; its end removes them by what
            // the journal recorded, and its next start places the new version.
            InstalledGameList notRemoved;
            // While the game runs, notRemoved stays empty, so the old row is still replaced by the
            // new one below.
            if (co_await whileAlive(placedForRunningGame(gameId))) {
                log.d(kModRepoTag,
                      QStringLiteral("clearInstall from game %1: its mod files stay until it ends")
                          .arg(stored->gameName));
            } else {
                notRemoved = co_await _removeModFiles(rows);
            }
            if (!notRemoved.isEmpty()) {
                // The stored row keeps what the old files' removal needs to be tried again.
                log.w(kModRepoTag, QStringLiteral("clearInstall from game %1 error").arg(stored->gameName),
                      QStringLiteral("its mod files could not be removed"));
                co_return false;
            }
            // The old row goes before the new one is added, so one game never has two rows at
            // once.
            co_await _deleteModFromDb(stored);
        }
        auto row = std::make_shared<SteloGameDao>(SteloGameBeanExt::toDao(*entry));
        log.d(kModRepoTag, QStringLiteral("install mod ") + entry->name);
        co_await _addModToDb(row);
    }
    co_return downloaded;
}

// Takes the entry by value so the coroutine frame owns it across the suspension; the archive is
// named by game id and checked by the entry's md5, and inactivity is bounded by the injected
// timeout.
QCoro::Task<bool> Windows3DModRepo::_downloadModZip(SteloGameBean entry) {
    if (!entry.modFile) {
        co_return false;
    }
    const ModArchiveSource source{entry.id, entry.modFile->url, entry.modFile->md5};
    co_return co_await whileAlive(
        downloadModZip(&m_fileNetwork, source, m_services.downloadInactivityTimeout));
}

// Picks the installed 3D games whose id is in gameIds. With withConfig, config files are copied
// and rows updated only for games whose useConfigFile compares equal to true.
QCoro::Task<InstalledGameList> Windows3DModRepo::_installModFilesForGame(QList<qint64> gameIds,
                                                                         bool withConfig) {
    InstalledGameList pairs;
    for (const InstalledGame &pair : m_installed3DGames) {
        if (gameIds.contains(pair.first->gameId)) {
            pairs.append(pair);
        }
    }
    if (withConfig) {
        InstalledGameList withFile;
        SteloGameDaoList rows;
        for (const InstalledGame &pair : pairs) {
            if (pair.first->useConfigFile == true) {
                withFile.append(pair);
                rows.append(pair.first);
            }
        }
        const InstalledGameList notCopied = co_await _copyGameConfigFiles(withFile);
        Q_UNUSED(notCopied)
        co_await _updateGameDao(rows);
    }
    QStringList ids;
    for (qint64 gameId : gameIds) {
        ids << QString::number(gameId);
    }
    log.d(kModRepoTag,
          QStringLiteral("_installModFilesForGame %1, failures list ").arg(ids.join(QStringLiteral(", "))));
    co_return InstalledGameList{};
}

// Copies the cached rows into the version lookup, so the check sees one fixed set of rows even if
// the cache reloads while it waits. A game with no row, or a row with no version, counts as
// version 0.
QCoro::Task<InstalledGameList> Windows3DModRepo::_checkGameModFiles(InstalledGameList pairs) {
    const SteloGameDaoList stored = m_supportGamesInDb;
    auto installedVersion = [stored](qint64 gameId) {
        for (const SteloGameDaoPtr &row : stored) {
            if (row->gameId == gameId) {
                return row->modVersion.value_or(0);
            }
        }
        return qint64(0);
    };
    // One timestamp, taken before the check, stands for when every file in this call was placed.
    const LaunchTime placedAt = _launchTime();
    const QList<GamePair> failedValues =
        co_await whileAlive(checkGameModFiles(values(pairs), installedVersion, placedAt));
    InstalledGameList failed;
    // Maps each failed value back to the first of the caller's pairs that compares equal, so the
    // caller gets its own shared pointers back.
    for (const GamePair &value : failedValues) {
        for (const InstalledGame &pair : pairs) {
            if (*pair.first == value.first && *pair.second == value.second) {
                failed.append(pair);
                break;
            }
        }
    }
    co_return failed;
}

// A game's files are placed and removed in its turn with its other operations: a start right
// after the exit's clean-up must not move the same files at the same time.
QCoro::Task<bool> Windows3DModRepo::addModFileForGame(qint64 gameId) {
    co_return co_await m_gate.run<bool>(gameId, QStringLiteral("placeFiles"),
                                        [this, gameId] { return _addModFileForGameNow(gameId); });
}

// Runs under the same per-game gate as placement, with its own label.
QCoro::Task<bool> Windows3DModRepo::deleteModFileForGame(qint64 gameId) {
    co_return co_await m_gate.run<bool>(gameId, QStringLiteral("removeFiles"),
                                        [this, gameId] { return _deleteModFileForGameNow(gameId); });
}

// False when the game is not among the installed 3D games; otherwise true only when the check
// reports no failed pair.
QCoro::Task<bool> Windows3DModRepo::_addModFileForGameNow(qint64 gameId) {
    log.d(kModRepoTag, QStringLiteral("addModFileForGame %1").arg(gameId));
    for (const InstalledGame &pair : m_installed3DGames) {
        if (pair.first->gameId == gameId) {
            const InstalledGameList pairs{pair};
            const InstalledGameList failed = co_await _checkGameModFiles(pairs);
            co_return failed.isEmpty();
        }
    }
    co_return false;
}

// False when the game has no stored row; otherwise true only when every file was removed.
QCoro::Task<bool> Windows3DModRepo::_deleteModFileForGameNow(qint64 gameId) {
    log.d(kModRepoTag, QStringLiteral("deleteModFileForGame %1").arg(gameId));
    const SteloGameDaoPtr row = findStoredRow(gameId);
    if (!row) {
        co_return false;
    }
    const SteloGameDaoList rows{row};
    const InstalledGameList failed = co_await _removeModFiles(rows);
    co_return failed.isEmpty();
}

QCoro::Task<bool> Windows3DModRepo::removeModFilesAtGameEnd(qint64 gameId) {
    co_return co_await m_gate.run<bool>(gameId, QStringLiteral("gameEnd"),
                                        [this, gameId] { return _removeModFilesAtGameEndNow(gameId); });
}

// Takes the same path as a deletion when a removeModFiles service is set. Otherwise it removes by
// the placement journal and forgets use3D for the folders it removed. Folders still in use are
// kept as left running, and a later recheck is planned for them.
QCoro::Task<bool> Windows3DModRepo::_removeModFilesAtGameEndNow(qint64 gameId) {
    log.d(kModRepoTag, QStringLiteral("removeModFilesAtGameEnd %1").arg(gameId));
    const SteloGameDaoPtr row = findStoredRow(gameId);
    if (!row) {
        co_return false;
    }
    const SteloGameDaoList rows{row};
    if (m_services.removeModFiles) {
        const InstalledGameList failed = co_await _removeModFiles(rows);
        co_return failed.isEmpty();
    }
    const InstalledGameList pairs = _getInstalled3DGamesInfo(rows);
    const LaunchTime endedAt = _launchTime();
    // The stelo:: qualifier is needed because the member of the same name would otherwise hide the
    // free function inside the class.
    const GameEndRemoval ended = co_await whileAlive(stelo::removeModFilesAtGameEnd(values(pairs), endedAt));
    const InstalledGameList failed = co_await _forgetUse3DOfRemoved(pairs, ended.removed);
    // Records already held are not added twice to either list.
    for (const PlacedFolder &record : ended.left.left) {
        if (!m_placementsLeftRunning.contains(record)) {
            m_placementsLeftRunning.append(record);
        }
        // The monitor saw a copy of the game end: its launch is over.
        if (!m_launchedPlacements.contains(record)) {
            m_launchedPlacements.append(record);
        }
    }
    _planLeftPlacementCheck(ended.left.recheckAtMs);
    co_return failed.isEmpty();
}

// Uses the injected clock when one is set, otherwise the count of the platform boot clock.
qint64 Windows3DModRepo::_bootClockMs() const {
    return m_services.bootClockMs ? m_services.bootClockMs()
                                  : static_cast<qint64>(win32::bootClockNow().count());
}

// Pairs the wall clock with the boot clock in one value, so placement and removal are stamped on
// both scales.
LaunchTime Windows3DModRepo::_launchTime() const {
    return launchTimeNow(m_services.nowMs(), _bootClockMs());
}

QCoro::Task<bool> Windows3DModRepo::settleLeftPlacements(qint64 gameId) {
    co_return co_await m_gate.run<bool>(gameId, QStringLiteral("settleLeft"),
                                        [this, gameId] { return _settleLeftPlacementsNow(gameId); });
}

// The monitor saw the game end (or its start time pass): its launch is over, and what still
// works in its folders keeps its files for the next check.
QCoro::Task<bool> Windows3DModRepo::_settleLeftPlacementsNow(qint64 gameId) {
    // Works on a copy limited to this game's left records; the member list is only changed through
    // _keepLeft.
    QList<PlacedFolder> ofGame = m_placementsLeftRunning;
    ofGame.removeIf([gameId](const PlacedFolder &record) { return record.game.gameId != gameId; });
    if (ofGame.isEmpty()) {
        co_return true;
    }
    const LaunchTime checkedAt = _launchTime();
    // Passing this game's records as the launched list too marks every one of them as launched,
    // since its game has ended; the timed recheck passes m_launchedPlacements instead.
    const StalePlacementCleanup checked = co_await whileAlive(recheckLeftModFiles(ofGame, ofGame, checkedAt));
    _keepLeft(ofGame, checked);
    // Records that survived the check are now counted as launched for the next recheck.
    for (const PlacedFolder &record : ofGame) {
        if (m_placementsLeftRunning.contains(record) && !m_launchedPlacements.contains(record)) {
            m_launchedPlacements.append(record);
        }
    }
    // Settled means no left record of this game remains; with none at the start the early return
    // already gave true.
    const bool settled =
        std::none_of(m_placementsLeftRunning.begin(), m_placementsLeftRunning.end(),
                     [gameId](const PlacedFolder &record) { return record.game.gameId == gameId; });
    log.d(kModRepoTag, QStringLiteral("settleLeftPlacements %1, all settled %2")
                           .arg(gameId)
                           .arg(settled ? "true" : "false"));
    co_return settled;
}

// Removes from the left list each checked record that the result no longer lists as left, and
// leaves unchecked records alone. The checked records' launching entries are replaced by
// result.launching, and running ones are marked launched. Finally both lists are pruned so they
// only hold records still in m_placementsLeftRunning.
void Windows3DModRepo::_keepLeft(const QList<PlacedFolder> &checked, const StalePlacementCleanup &result) {
    m_placementsLeftRunning.removeIf([&checked, &result](const PlacedFolder &record) {
        return checked.contains(record) && !result.left.contains(record);
    });
    m_launchingPlacements.removeIf(
        [&checked](const PlacedFolder &record) { return checked.contains(record); });
    m_launchingPlacements.append(result.launching);
    for (const PlacedFolder &record : result.running) {
        if (!m_launchedPlacements.contains(record)) {
            m_launchedPlacements.append(record);
        }
    }
    const auto gone = [this](const PlacedFolder &record) {
        return !m_placementsLeftRunning.contains(record);
    };
    m_launchingPlacements.removeIf(gone);
    m_launchedPlacements.removeIf(gone);
}

// Keeps only the earliest pending time. For example, with 5000 already planned, a request for 8000
// returns here, while a request for 3000 replaces it; a past time gives a delay of 0.
void Windows3DModRepo::_planLeftPlacementCheck(qint64 atMs) {
    if (m_placementsLeftRunning.isEmpty() || (m_plannedCheckAtMs && *m_plannedCheckAtMs <= atMs)) {
        return;
    }
    m_plannedCheckAtMs = atMs;
    // atMs is on the boot-clock scale, so the delay is measured against _bootClockMs, not the wall
    // clock.
    const std::chrono::milliseconds delay(std::max<qint64>(0, atMs - _bootClockMs()));
    log.d(kModRepoTag, QStringLiteral("placements left: %1 (%2 for their launch), checked again in %3 ms")
                           .arg(m_placementsLeftRunning.size())
                           .arg(m_launchingPlacements.size())
                           .arg(delay.count()));
    // A check planned earlier than this one replaces it; the one replaced does nothing.
    auto recheck = [this, atMs] {
        // A timer whose time was replaced by an earlier plan finds a different value here and does
        // nothing.
        if (m_plannedCheckAtMs == atMs) {
            // Cleared before the recheck runs, so the recheck's own call to
            // _planLeftPlacementCheck can plan the next one.
            m_plannedCheckAtMs.reset();
            runDetached(_recheckLeftPlacements(), kModRepoTag);
        }
    };
    if (m_services.runAfter) {
        m_services.runAfter(delay, this, recheck);
    } else {
        // With this as the context object, Qt drops the timer if the repository is destroyed
        // first.
        QTimer::singleShot(delay, this, recheck);
    }
}

// Rechecks every left record of every game against a snapshot of the list, then plans the next
// check from the result; with nothing left, no further check is planned.
QCoro::Task<> Windows3DModRepo::_recheckLeftPlacements() {
    const QList<PlacedFolder> left = m_placementsLeftRunning;
    if (left.isEmpty()) {
        co_return;
    }
    const LaunchTime checkedAt = _launchTime();
    const StalePlacementCleanup checked =
        co_await whileAlive(recheckLeftModFiles(left, m_launchedPlacements, checkedAt));
    _keepLeft(left, checked);
    log.d(kModRepoTag, QStringLiteral("placements left checked again: %1 settled, %2 left")
                           .arg(checked.cleaned)
                           .arg(checked.left.size()));
    _planLeftPlacementCheck(checked.recheckAtMs);
}

QCoro::Task<InstalledGameList> Windows3DModRepo::_removeModFilesOfPairs(InstalledGameList pairs) {
    const QList<bool> removed = co_await whileAlive(removeModFilesOfPairs(values(pairs)));
    co_return co_await _forgetUse3DOfRemoved(pairs, removed);
}

// removed is index-aligned with pairs, and a missing index reads as false, so that pair counts as
// failed. The use3D flag is cleared on the shared app object, so every other holder of that
// pointer sees it. The stores are awaited one after another, after all of them have been created.
QCoro::Task<InstalledGameList> Windows3DModRepo::_forgetUse3DOfRemoved(InstalledGameList pairs,
                                                                       QList<bool> removed) {
    InstalledGameList failed;
    std::vector<QCoro::Task<>> stores;
    for (qsizetype index = 0; index < pairs.size(); ++index) {
        if (removed.value(index)) {
            pairs.at(index).second->use3D = std::nullopt;
            stores.push_back(m_services.localApps->setWindowsLocalGameUse3D(pairs.at(index).second));
        } else {
            failed.append(pairs.at(index));
        }
    }
    for (QCoro::Task<> &store : stores) {
        co_await whileAlive(std::move(store));
    }
    co_return failed;
}

QCoro::Task<ModResultEnum> Windows3DModRepo::reinstallMod(qint64 gameId) {
    co_return co_await m_gate.run<ModResultEnum>(gameId, QStringLiteral("reinstall"),
                                                 [this, gameId] { return _reinstallModNow(gameId); });
}

// jsonLoadFailed when the game is not in the loaded list; otherwise an install without config
// inside a reinstall progress mark.
QCoro::Task<ModResultEnum> Windows3DModRepo::_reinstallModNow(qint64 gameId) {
    const std::optional<SteloGameBean> entry = findEntry(gameId);
    if (!entry) {
        co_return ModResultEnum::jsonLoadFailed;
    }
    ScopedMark reinstalling([this, &entry] { addProgress(ModProgress::reinstallingMods, *entry); },
                            progressEnd(ModProgress::reinstallingMods, gameId));
    co_return co_await _installModNow(gameId, false);
}

// The list is loaded before the game's turn: a changed list address removes every game's mod,
// this game's too, in that game's turn.
QCoro::Task<ModUpdateResult> Windows3DModRepo::_updateModAndReloadInternal(qint64 gameId) {
    log.d(kModRepoTag, QStringLiteral("updateMods for %1, forceUpdate true").arg(gameId));
    // Loaded outside the gate; a load failure returns its code with no failed entries, and the
    // update is not queued.
    const ModResultEnum loaded = co_await loadModList();
    if (loaded != ModResultEnum::success) {
        ModUpdateResult result;
        result.result = loaded;
        co_return result;
    }
    co_return co_await m_gate.run<ModUpdateResult>(gameId, QStringLiteral("update"),
                                                   [this, gameId] { return _updateModNow(gameId); });
}

QCoro::Task<ModUpdateResult> Windows3DModRepo::_updateModNow(qint64 gameId) {
    ModUpdateResult result;
    // Needs both a stored row and a list entry, because only an installed mod is updated.
    const std::optional<SteloGameBean> entry = findStoredRow(gameId) ? findEntry(gameId) : std::nullopt;
    if (entry) {
        result = co_await _updateMod(*entry, result);
    } else {
        log.w(kModRepoTag, QStringLiteral("updateMods for %1, nothing to update").arg(gameId));
        result.result = ModResultEnum::jsonLoadFailed;
    }
    // Reloads the cached rows on both paths, so the cache matches the database after an attempt.
    co_await _loadSupportGamesFromDb();
    co_return result;
}

// The versions are only logged: the install runs with whatever version the list now holds. A
// failure stores its code and appends the entry to failedBeans, leaving earlier contents of result
// as passed in.
QCoro::Task<ModUpdateResult> Windows3DModRepo::_updateMod(SteloGameBean entry, ModUpdateResult result) {
    const SteloGameDaoPtr row = findStoredRow(entry.id);
    log.d(kModRepoTag, QStringLiteral("searchedModVersion %1, installedModVersion %2")
                           .arg(entry.modFile ? entry.modFile->version : 0)
                           .arg(row ? row->modVersion.value_or(0) : 0));
    const qint64 gameId = entry.id;
    ScopedMark updating([this, &entry] { addProgress(ModProgress::updatingMods, entry); },
                        progressEnd(ModProgress::updatingMods, gameId));
    const ModResultEnum installed = co_await _installModNow(gameId, false);
    log.d(kModRepoTag, QStringLiteral("updateMods %1, success %2").arg(gameId).arg(toText(installed)));
    if (installed != ModResultEnum::success) {
        result.result = installed;
        result.failedBeans.append(entry);
    }
    co_return result;
}

QCoro::Task<InstalledGameList> Windows3DModRepo::deleteMod(qint64 gameId) {
    co_return co_await m_gate.run<InstalledGameList>(gameId, QStringLiteral("delete"),
                                                     [this, gameId] { return _deleteModNow(gameId); });
}

// With no stored row, it returns an empty list and sends no event. The row, its files' user
// configs and the database row are only dropped when every file was removed; on failure the row
// stays so the removal can be tried again. The local pointer keeps the row readable for the event
// after its deletion and the reload.
QCoro::Task<InstalledGameList> Windows3DModRepo::_deleteModNow(qint64 gameId) {
    log.d(kModRepoTag, QStringLiteral("deleteMod %1").arg(gameId));
    const SteloGameDaoPtr row = findStoredRow(gameId);
    log.d(kModRepoTag,
          QStringLiteral("toDelete from game ") + (row ? row->gameName : QStringLiteral("null")));
    if (!row) {
        co_return InstalledGameList{};
    }
    const SteloGameDaoList rows{row};
    const InstalledGameList failed = co_await _removeModFiles(rows);
    if (failed.isEmpty()) {
        co_await _restoreUserConfigFiles(rows);
        co_await _deleteModFromDb(row);
    }
    co_await _loadSupportGamesFromDb();
    GameModUninstallCompleteEvent event;
    event.gameName = row->gameName;
    event.uninstallResult = failed.isEmpty() ? QStringLiteral("Success") : QStringLiteral("Fail");
    event.modVersion = numberOrNull(row->modVersion);
    event.profileVersion = numberOrNull(row->configVersion);
    report(GameModUninstallCompleteEvent::eventName(), event.toMap());
    co_return failed;
}

// Deletes by the row's database key (id), not by gameId; the outcome is not used.
QCoro::Task<> Windows3DModRepo::_deleteModFromDb(SteloGameDaoPtr row) {
    log.d(kModDatabaseTag, QStringLiteral("_deleteModFromDb [%1]").arg(row->gameName));
    const bool removed = co_await whileAlive(m_services.database().steloGameDaos().remove(row->id));
    Q_UNUSED(removed)
}

} // namespace stelo
