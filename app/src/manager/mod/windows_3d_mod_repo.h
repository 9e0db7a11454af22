#pragma once

// The manager of 3D mods and the façade the pages and the other managers call. It keeps the
// stored mod rows, the loaded mod list and the operations in progress as observable values and
// rebuilds from them, on every change, one view record per list entry (allSupportGames) and
// one per installed game that no entry covers (notSupportGames). The work lives in small units
// behind it: list loading and formats in list/, states and view records in state/.
//
// Every observable notifies on every assignment, synchronously and in the order the listeners
// were connected.

#include "manager/base/base_async_mgr.h"
#include "manager/mod/game_operation_gate.h"
#include "manager/mod/list/mod_list_loader.h"
#include "manager/mod/list/stelo_list.h"
#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_placement.h"
#include "manager/mod/mod_result_enum.h"
#include "manager/mod/mod_update_result.h"
#include "manager/mod/state/game_vo.h"
#include "manager/mod/state/mod_progress_lists.h"
#include "manager/mod/state/mod_records.h"
#include "manager/report/report_params.h"
#include "utils/async/owner_guard.h"

#include <QNetworkAccessManager>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <optional>

namespace stelo {

class LocalAppsRepo;
class LocalDatabase;
class SpUtil;

// What the repository works with; the application's are the singletons, tests bring their own.
struct ModRepoServices {
    // Awaited before the start-up reads anything.
    QList<BaseAsyncMgr *> awaitedManagers;
    std::function<LocalDatabase &()> database;
    LocalAppsRepo *localApps = nullptr;
    SpUtil *preferences = nullptr;
    // The backend client's manager: the automatic check waits until it is ready.
    BaseAsyncMgr *business = nullptr;
    ModListServices modList;
    // The automatic check reloads the list when the last good load is older than this.
    std::chrono::milliseconds modListCheckInterval{std::chrono::hours(24)};
    // The edition offers the 2D/3D choice and the 2D start.
    bool canSelectPreferMode = true;
    // Milliseconds since the epoch.
    std::function<qint64()> nowMs;
    // Milliseconds on the boot-time clock (see win32/boot_clock.h): a launch's time is measured
    // there, across steps of the wall clock.
    std::function<qint64()> bootClockMs;
    // Runs run on the UI thread after delay unless context is gone first; unset, a timer does.
    std::function<void(std::chrono::milliseconds delay, QObject *context, std::function<void()> run)>
        runAfter;
    // A stand-in for the removal of mod files from the game folders (tests of the list side);
    // unset, the real removal runs.
    std::function<QCoro::Task<InstalledGameList>(SteloGameDaoList rows)> removeModFiles;
    // Longest silence while a mod archive or configuration file downloads.
    std::chrono::milliseconds downloadInactivityTimeout{std::chrono::seconds(60)};
    // The pause of a reconfiguration before the copy.
    std::chrono::milliseconds reconfigurePause{500};
    // Starts sending a usage report; never awaited.
    std::function<void(QString eventName, ReportParams params)> reportEvent;

    static ModRepoServices application();
};

class Windows3DModRepo : public BaseAsyncMgr {
    Q_OBJECT
    Q_PROPERTY(QVariantList allSupportGames READ allSupportGamesForQml NOTIFY allSupportGamesChanged)
    Q_PROPERTY(QVariantList notSupportGames READ notSupportGamesForQml NOTIFY notSupportGamesChanged)
    Q_PROPERTY(bool canSelectPreferMode READ canSelectPreferMode CONSTANT)
    Q_PROPERTY(bool supportLaunch2DGame READ supportLaunch2DGame CONSTANT)

public:
    static Windows3DModRepo &getInstance();
    explicit Windows3DModRepo(ModRepoServices services);
    ~Windows3DModRepo() override;

    // Observable values.
    // Every stored mod row, in database order.
    const SteloGameDaoList &supportGamesInDb() const { return m_supportGamesInDb; }
    // Stored rows whose game is installed and selected, in the library's order.
    const InstalledGameList &installed3DGames() const { return m_installed3DGames; }
    // The last list loaded; none until the first good load, never cleared afterwards.
    const std::optional<SteloList> &steloList() const { return m_steloList; }
    const GameVOList &allSupportGames() const { return m_allSupportGames; }
    const GameVOList &notSupportGames() const { return m_notSupportGames; }

    // The operations in progress (installingMods, reinstallingMods, updatingMods,
    // installingConfigs, reinstallingConfigs, updatingConfigs). An operation adds its list entry
    // when it starts and removes it (by id) when it ends, whatever the outcome.
    const QList<SteloGameBean> &progress(ModProgress kind) const { return m_progress.list(kind); }
    bool isInProgress(ModProgress kind, qint64 gameId) const { return m_progress.contains(kind, gameId); }
    void addProgress(ModProgress kind, const SteloGameBean &entry);
    void removeProgress(ModProgress kind, qint64 gameId);

    bool canSelectPreferMode() const { return m_services.canSelectPreferMode; }
    bool supportLaunch2DGame() const { return m_services.canSelectPreferMode; }
    std::chrono::milliseconds modListCheckInterval() const { return m_services.modListCheckInterval; }
    // The client for archive and configuration downloads; null before start-up made it.
    HttpClient *downloadClient() const { return m_loader.downloadClient(); }

    // Fixes the device's list address, drops every installed mod when it changed, and loads the
    // list: success when a list was loaded, else jsonLoadFailed.
    QCoro::Task<ModResultEnum> loadModList();
    // The result of the latest list load that ended; jsonLoadFailed before the first.
    ModResultEnum lastModListResult() const { return m_lastModListResult; }
    // Downloads and reads the list; true when steloList was replaced.
    QCoro::Task<bool> loadModListFromNetwork();
    // Reloads the list when the last good load is older than the check interval; returns at
    // once, the check runs once the backend client is ready.
    QCoro::Task<> autoCheckAndUpdateMods();
    // The check itself, awaited.
    QCoro::Task<> _autoCheckAndUpdateModsInternal();
    // Stores the 2D/3D preference of a game whose mod is installed; nothing without a stored row.
    QCoro::Task<> setGamePrefer3D(GameVO game, bool prefer3D);
    // Removes the mods of the rows from their game folders and, only when every removal
    // succeeded, all the rows from the database; then reloads. Gives the failed pairs. Runs in
    // the turn of every game of the rows, after their earlier operations.
    QCoro::Task<InstalledGameList> deleteMods(SteloGameDaoList rows);
    // Mod files and configuration files. Installation, update, reinstallation, removal and
    // reconfiguration of one game run one after another, in the order asked; an identical second
    // call while the first is the game's last queued call gets the first one's result.
    QCoro::Task<ModResultEnum> installMod(qint64 gameId, bool withConfig = false);
    QCoro::Task<ModResultEnum> reinstallMod(qint64 gameId);
    QCoro::Task<ModUpdateResult> _updateModAndReloadInternal(qint64 gameId);
    // Gives the pairs whose files could not be removed; the row stays stored for them.
    QCoro::Task<InstalledGameList> deleteMod(qint64 gameId);
    QCoro::Task<bool> reConfigGame(qint64 gameId, bool update);
    // Game start: places the mod files of the pairs into their game folders; gives the failed pairs.
    QCoro::Task<InstalledGameList> _checkGameModFiles(InstalledGameList pairs);
    // Game end or 2D start: takes the mod files of the rows out of their games' folders and
    // clears the games' use3D; gives the pairs whose files could not be removed.
    QCoro::Task<InstalledGameList> _removeModFiles(SteloGameDaoList rows);
    // Game start and end, for one game by its list id: true when its files were placed (or
    // removed) without failure; false also when the game is not installed and selected (or has
    // no stored row).
    QCoro::Task<bool> addModFileForGame(qint64 gameId);
    QCoro::Task<bool> deleteModFileForGame(qint64 gameId);
    // Game end, reported by the monitor: as deleteModFileForGame, but a folder where the game
    // still runs (another copy of it) or may run keeps its files, checked again with the
    // placements left at start-up until the game has ended. True when every file was removed.
    QCoro::Task<bool> removeModFilesAtGameEnd(qint64 gameId);
    // The games whose placed files the start-up left in their folders because they ran (or might
    // have, or their launch may have been under way): they are checked again, on a timer and when
    // the monitor reports a game's end, and each is settled once its game no longer runs.
    const QList<PlacedFolder> &placementsLeftRunning() const { return m_placementsLeftRunning; }
    // Those of them left at the last check because the game's launch may still be under way.
    const QList<PlacedFolder> &launchingPlacements() const { return m_launchingPlacements; }
    // Checks again, in the game's turn, the placements of a game left by the start-up, once the
    // monitor saw it end; true when none is left.
    QCoro::Task<bool> settleLeftPlacements(qint64 gameId);
    // Mod files go into a game folder only while the game runs.
    bool copyModOnGameStart() const { return m_copyModOnGameStart; }
    static QString _getModPath(const InstalledGame &pair);
    // Stores a row, taking configStateCode and prefer3D, each when it has none, from the earlier
    // stored row of the same game name (true without one). Does not reload.
    QCoro::Task<> _addModToDb(SteloGameDaoPtr row);
    // Reads every stored row into supportGamesInDb and recomputes.
    QCoro::Task<> _loadSupportGamesFromDb();

signals:
    void supportGamesInDbChanged();
    void installed3DGamesChanged();
    void steloListChanged();
    void progressChanged(ModProgress kind);
    void allSupportGamesChanged();
    void notSupportGamesChanged();

protected:
    QCoro::Task<> initInternal() override;

private:
    Windows3DModRepo();

    // Awaits task and ends the calling operation with OwnerGone when the repository went
    // meanwhile: operations started without being awaited (a game's end, the automatic check,
    // a page's toggle) may outlive it.
    template <typename T> QCoro::Task<T> whileAlive(QCoro::Task<T> task) const {
        return guarded(OwnerGuard(m_life), std::move(task));
    }
    // The end of an in-progress mark, which does nothing once the repository is gone.
    std::function<void()> progressEnd(ModProgress kind, qint64 gameId);

    void initObserver();
    QCoro::Task<> _checkServerValid();
    QCoro::Task<> _processAllOfflineGames();
    InstalledGameList _getInstalled3DGamesInfo(const SteloGameDaoList &rows) const;
    QCoro::Task<InstalledGameList> _deleteModsNow(SteloGameDaoList rows);
    QCoro::Task<> _deleteModsFromDb(SteloGameDaoList rows);
    QCoro::Task<> _deleteModFromDb(SteloGameDaoPtr row);
    QCoro::Task<ModResultEnum> _installModNow(qint64 gameId, bool withConfig);
    QCoro::Task<bool> _installMod(qint64 gameId, bool withConfig);
    QCoro::Task<bool> _downloadModZip(SteloGameBean entry);
    QCoro::Task<InstalledGameList> _installModFilesForGame(QList<qint64> gameIds, bool withConfig);
    QCoro::Task<ModResultEnum> _reinstallModNow(qint64 gameId);
    QCoro::Task<bool> _addModFileForGameNow(qint64 gameId);
    QCoro::Task<bool> _deleteModFileForGameNow(qint64 gameId);
    QCoro::Task<bool> _removeModFilesAtGameEndNow(qint64 gameId);
    // Now, on the boot-time clock, and on both clocks a launch is timed by.
    qint64 _bootClockMs() const;
    LaunchTime _launchTime() const;
    QCoro::Task<bool> _settleLeftPlacementsNow(qint64 gameId);
    // Takes what a check of the records checked found: those settled go, those left for their
    // launch or seen running are named.
    void _keepLeft(const QList<PlacedFolder> &checked, const StalePlacementCleanup &result);
    // Plans the next check of the records left, at atMs (on the boot-time clock), unless one is
    // planned no later: one check runs at a time, and each plans the next.
    void _planLeftPlacementCheck(qint64 atMs);
    QCoro::Task<> _recheckLeftPlacements();
    QCoro::Task<ModUpdateResult> _updateModNow(qint64 gameId);
    QCoro::Task<ModUpdateResult> _updateMod(SteloGameBean entry, ModUpdateResult result);
    QCoro::Task<InstalledGameList> _deleteModNow(qint64 gameId);
    QCoro::Task<InstalledGameList> _removeModFilesOfPairs(InstalledGameList pairs);
    // Forgets the 3D use of the pairs whose files were removed; gives the others.
    QCoro::Task<InstalledGameList> _forgetUse3DOfRemoved(InstalledGameList pairs, QList<bool> removed);
    QCoro::Task<bool> _downloadConfig(SteloGameDao row, QString md5);
    // Puts back the user's configuration files of the rows' games, kept aside by the first copy.
    QCoro::Task<> _restoreUserConfigFiles(SteloGameDaoList rows);
    QCoro::Task<InstalledGameList> _copyGameConfigFiles(InstalledGameList pairs);
    QCoro::Task<> _updateGameDao(SteloGameDaoList rows);
    QCoro::Task<bool> _reConfigGameNow(qint64 gameId, bool update);
    std::optional<SteloGameBean> findEntry(qint64 gameId) const;
    SteloGameDaoPtr findStoredRow(qint64 gameId) const;
    void report(const QString &eventName, const ReportParams &params) const;
    void _updateInstalled3DGames();
    void _updateInstalled3DGameWhenLocalAppChanged();
    void _computeAllSupportGames();
    void _updateNotSupportLocalApp();

    void setSupportGamesInDb(SteloGameDaoList rows);
    void setInstalled3DGames(InstalledGameList pairs);
    void setSteloList(SteloList list);
    QVariantList allSupportGamesForQml() const;
    QVariantList notSupportGamesForQml() const;
    const LocalAppList &selectedApps() const;

    ModRepoServices m_services;
    ModListLoader m_loader;
    SteloGameDaoList m_supportGamesInDb;
    InstalledGameList m_installed3DGames;
    std::optional<SteloList> m_steloList;
    ModProgressLists m_progress;
    GameVOList m_allSupportGames;
    GameVOList m_notSupportGames;
    QList<PlacedFolder> m_placementsLeftRunning;
    QList<PlacedFolder> m_launchingPlacements;
    // Those of them whose game was seen running: their launch is over.
    QList<PlacedFolder> m_launchedPlacements;
    // When the check planned last runs (on the boot-time clock); none while none is planned.
    std::optional<qint64> m_plannedCheckAtMs;
    bool m_copyModOnGameStart = true;
    ModResultEnum m_lastModListResult = ModResultEnum::jsonLoadFailed;
    GameOperationGate m_gate;
    // Archive and configuration downloads stream to the disk through their own manager.
    QNetworkAccessManager m_fileNetwork;
    // Declared last: it ends before any member goes, also before the network manager whose
    // replies may resume a download while it is destroyed.
    LifeToken m_life;
};

} // namespace stelo
