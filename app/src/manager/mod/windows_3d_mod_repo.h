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
#include "manager/mod/list/mod_list_loader.h"
#include "manager/mod/list/stelo_list.h"
#include "manager/mod/mod_result_enum.h"
#include "manager/mod/state/game_vo.h"
#include "manager/mod/state/mod_progress_lists.h"
#include "manager/mod/state/mod_records.h"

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
    // Takes the mod files of the given rows out of their installed games' folders and gives the
    // pairs whose files could not be removed. Provided by the mod-file side; without it no file
    // can be removed, so every installed pair counts as failed.
    std::function<QCoro::Task<InstalledGameList>(SteloGameDaoList rows)> removeModFiles;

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
    // succeeded, all the rows from the database; then reloads. Gives the failed pairs.
    QCoro::Task<InstalledGameList> deleteMods(SteloGameDaoList rows);
    // Stores a row, taking configStateCode (when it has none) and prefer3D from the earlier
    // stored row of the same game name. Does not reload.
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

    void initObserver();
    QCoro::Task<> _checkServerValid();
    QCoro::Task<> _processAllOfflineGames();
    InstalledGameList _getInstalled3DGamesInfo(const SteloGameDaoList &rows) const;
    QCoro::Task<InstalledGameList> _removeModFiles(SteloGameDaoList rows);
    QCoro::Task<> _deleteModsFromDb(SteloGameDaoList rows);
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
};

} // namespace stelo
