#pragma once

// The local game library: the games installed through the supported launchers, scanned in a
// fixed order, merged into the LocalApp table, and published as observable lists. A rescan that
// finds the same games as the last one touches the database not at all.

#include "manager/base/base_async_mgr.h"
#include "manager/local_apps/local_app_list.h"
#include "manager/local_apps/scanner/windows_apps_interface.h"
#include "manager/local_apps/windows_game_config_image_helper.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace stelo {

class LocalDatabase;

// A scanner and the words its games are logged under.
struct LocalAppsScanner {
    WindowsAppsInterface *scanner = nullptr;
    QString logLabel;
    // Log only the games that have an icon (Steam's list is long).
    bool logOnlyWithIcon = false;
};

// What the library works with; the application's are the singletons, tests bring their own.
struct LocalAppsServices {
    // Awaited before the first scan.
    QList<BaseAsyncMgr *> awaitedManagers;
    std::function<LocalDatabase &()> database;
    // In scan order.
    QList<LocalAppsScanner> scanners;
    ConfigImageServices configImages;

    static LocalAppsServices application();
};

class LocalAppsRepo : public BaseAsyncMgr {
    Q_OBJECT
    Q_PROPERTY(LocalAppList scannedApps READ scannedApps NOTIFY scannedAppsChanged)
    Q_PROPERTY(LocalAppList allApps READ allApps NOTIFY allAppsChanged)
    Q_PROPERTY(LocalAppList selectedApps READ selectedApps NOTIFY selectedAppsChanged)

public:
    static LocalAppsRepo &getInstance();
    explicit LocalAppsRepo(LocalAppsServices services);
    ~LocalAppsRepo() override;

    // The last scan that differed from the one before: the baseline of the change test.
    const LocalAppList &scannedApps() const { return m_scannedApps; }
    // Every stored row, in ascending id order, as last loaded.
    const LocalAppList &allApps() const { return m_allApps; }
    // The stored rows with select true, newest addTimeMillis first (none counts as 0).
    const LocalAppList &selectedApps() const { return m_selectedApps; }

    // Removes vanished local games, scans, and when the scan differs from the last one merges
    // it into the database and reloads. True when it differed. One run at a time: a caller that
    // comes while a run is pending gets that run's result.
    QCoro::Task<bool> loadingAll();
    // Completes when the run in progress, if any, has merged and reloaded (whatever its outcome).
    QCoro::Task<> runInProgressEnded();
    // Merges a scan into the stored rows, keeping what the user and earlier runs set, and
    // deletes the rows of launcher games that are gone.
    QCoro::Task<> compareWithDB(LocalAppList list, bool syncWindowsConfigImage = false);
    // Reloads allApps and selectedApps from the database.
    QCoro::Task<> loadFromDB();
    // The first selected game with this appId, or null.
    LocalAppPtr findSelectedAppById(const QString &appId) const;
    // Clears use3D of the game, stored and in the published lists (without notifying).
    QCoro::Task<> setWindowsLocalGameUse3D(LocalAppPtr app);
    // Every scanner in order, their games one after another.
    QCoro::Task<LocalAppList> scanWindowsPlatformGamesAsync();

    WindowsGameConfigImageHelper &configImageHelper() { return *m_configImageHelper; }

signals:
    void scannedAppsChanged();
    void allAppsChanged();
    void selectedAppsChanged();

protected:
    QCoro::Task<> initInternal() override;

private:
    LocalAppsRepo();

    QCoro::Task<bool> runLoadingAll();
    QCoro::Task<bool> loadAllApps();
    QCoro::Task<> _checkLocalAppsUninstalled();
    QCoro::Task<bool> _loadWindowsDefaultGames();

    LocalAppsServices m_services;
    std::unique_ptr<WindowsGameConfigImageHelper> m_configImageHelper;
    LocalAppList m_scannedApps;
    LocalAppList m_allApps;
    LocalAppList m_selectedApps;
    std::optional<QFuture<bool>> m_pendingRun;
};

} // namespace stelo
