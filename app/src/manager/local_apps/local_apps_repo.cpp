#include "manager/local_apps/local_apps_repo.h"

#include "manager/business/business.h"
#include "manager/database/database_manager.h"
#include "manager/environment/environment.h"
#include "manager/local_apps/scanner/windows_default_games.h"
#include "manager/local_apps/scanner/windows_epic_games.h"
#include "manager/local_apps/scanner/windows_steam_games.h"
#include "manager/local_apps/scanner/windows_vortia_games.h"
#include "utils/async/owner_guard.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "utils/struct/local_app_ext.h"
#include "utils/windows/windows_utils.h"
#include "win32/paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPromise>
#include <QSet>

#include <QCoroFuture>
#include <QCoroTimer>

#include <algorithm>
#include <chrono>

namespace stelo {
namespace {

// How many scanned games are logged between two turns of the event loop.
constexpr qsizetype kGamesPerSlice = 25;

QSet<std::size_t> hashKeys(const LocalAppList &apps, bool withoutLocalGames) {
    QSet<std::size_t> keys;
    for (const LocalAppPtr &app : apps) {
        if (!withoutLocalGames || app->platformType != 1) {
            keys.insert(LocalAppExt::windowsInfoHashKey(*app));
        }
    }
    return keys;
}

// A local game's launchCmd is the path of its executable: a Windows path, or a host path.
bool launchFileExists(const QString &launchCmd) {
    const QString path = WindowsUtils::isValidWindowsDriver(launchCmd)
                             ? QString::fromStdString(win32::toHostPath(launchCmd.toStdString()))
                             : launchCmd;
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

LocalAppsServices LocalAppsServices::application() {
    LocalAppsServices services;
    services.awaitedManagers = {&DatabaseManager::getInstance(), &Environment::getInstance()};
    services.database = []() -> LocalDatabase & {
        return DatabaseManager::getInstance().database();
    };
    services.scanners = {
        {&WindowsDefaultGames::getInstance(), QStringLiteral("local default "), false},
        {&WindowsSteamGames::getInstance(), QStringLiteral("local steam "), true},
        {&WindowsEpicGames::getInstance(), QStringLiteral("local epic "), false},
        {&WindowsVortiaGames::getInstance(), QStringLiteral("local vortia "), false},
    };
    services.configImages.businessApi = []() -> BusinessApi & {
        return Business::getInstance().api();
    };
    services.configImages.isProductEnv = [] {
        return Environment::getInstance().isProductEnv();
    };
    return services;
}

LocalAppsRepo &LocalAppsRepo::getInstance() {
    static auto *instance = new LocalAppsRepo();
    return *instance;
}

LocalAppsRepo::LocalAppsRepo()
    : LocalAppsRepo(LocalAppsServices::application()) {}

LocalAppsRepo::LocalAppsRepo(LocalAppsServices services)
    : m_services(std::move(services))
    , m_configImageHelper(std::make_unique<WindowsGameConfigImageHelper>(*this, m_services.configImages)) {}

LocalAppsRepo::~LocalAppsRepo() = default;

QCoro::Task<> LocalAppsRepo::initInternal() {
    const OwnerGuard guard(this);
    for (BaseAsyncMgr *manager : m_services.awaitedManagers) {
        co_await guarded(guard, manager->waitForDataReady());
    }
    co_await loadingAll();
}

QCoro::Task<bool> LocalAppsRepo::loadingAll() {
    // Start-up, the pages and the automatic checks all ask for runs; interleaved runs would
    // merge into the same records, so a caller that comes during a run shares its result.
    if (m_pendingRun) {
        const QFuture<bool> pending = *m_pendingRun;
        co_return co_await pending;
    }
    QPromise<bool> promise;
    m_pendingRun = promise.future();
    promise.start();
    try {
        const bool changed = co_await runLoadingAll();
        m_pendingRun.reset();
        promise.addResult(changed);
        promise.finish();
        co_return changed;
    } catch (const OwnerGone &) {
        throw;
    } catch (...) {
        m_pendingRun.reset();
        promise.setException(std::current_exception());
        promise.finish();
        throw;
    }
}

QCoro::Task<> LocalAppsRepo::runInProgressEnded() {
    if (!m_pendingRun) {
        co_return;
    }
    const QFuture<bool> pending = *m_pendingRun;
    try {
        co_await pending;
    } catch (...) {
        // The run's own caller hears of its failure.
    }
}

QCoro::Task<bool> LocalAppsRepo::runLoadingAll() {
    const bool changed = co_await loadAllApps();
    if (changed) {
        co_await compareWithDB(m_scannedApps, false);
        co_await loadFromDB();
    }
    co_return changed;
}

QCoro::Task<bool> LocalAppsRepo::loadAllApps() {
    co_await _checkLocalAppsUninstalled();
    const bool changed = co_await _loadWindowsDefaultGames();
    if (changed) {
        runDetached(m_configImageHelper->onLocalGameLoad(m_scannedApps), tag());
        log.d(tag(), "onLocalGameLoad hasNew");
    }
    co_return changed;
}

QCoro::Task<> LocalAppsRepo::_checkLocalAppsUninstalled() {
    QList<qint64> ids;
    for (const LocalAppPtr &app : m_selectedApps) {
        if (app->platformType != 1) {
            continue;
        }
        bool uninstalled = !app->launchCmd || app->launchCmd->isEmpty();
        if (!uninstalled) {
            try {
                uninstalled = !launchFileExists(*app->launchCmd);
            } catch (const std::exception &error) {
                log.e(
                    tag(),
                    QStringLiteral("%1 exist err=%2").arg(*app->launchCmd, QString::fromUtf8(error.what())));
                uninstalled = true;
            }
        }
        if (uninstalled) {
            ids.append(app->id);
        }
    }
    if (ids.isEmpty()) {
        co_return;
    }
    log.d(tag(), QStringLiteral("_checkLocalAppsUninstalled %1").arg(ids.size()));
    const OwnerGuard guard(this);
    co_await guarded(guard, m_services.database().localApps().removeAll(ids));
    co_await loadFromDB();
}

QCoro::Task<bool> LocalAppsRepo::_loadWindowsDefaultGames() {
    LocalAppList scan = co_await scanWindowsPlatformGamesAsync();
    if (hashKeys(scan, false) == hashKeys(m_scannedApps, true)) {
        log.d(tag(), "loaded windows platform games info not changed, skip database operation");
        co_return false;
    }
    m_scannedApps = std::move(scan);
    emit scannedAppsChanged();
    log.d(tag(), "loaded windows platform games info changed, todo database operation");
    co_return true;
}

QCoro::Task<LocalAppList> LocalAppsRepo::scanWindowsPlatformGamesAsync() {
    log.d(tag(), "scanWindowsPlatformGamesAsync");
    const OwnerGuard guard(this);
    LocalAppList apps;
    for (const LocalAppsScanner &scanner : m_services.scanners) {
        const QList<LocalApp> found = co_await guarded(guard, scanner.scanner->scanLocalApps());
        for (qsizetype index = 0; index < found.size(); ++index) {
            const LocalApp &app = found.at(index);
            // A line per game is a file write; a long list lets the event loop run in between.
            if (index > 0 && index % kGamesPerSlice == 0) {
                co_await guarded(guard, QCoro::sleepFor(std::chrono::milliseconds(0)));
            }
            if (!scanner.logOnlyWithIcon || app.iconPath) {
                log.d(tag(),
                      scanner.logLabel + app.appId + QLatin1Char(' ') + app.iconPath.value_or(app.appName));
            }
            apps.append(std::make_shared<LocalApp>(app));
        }
    }
    log.d(tag(), QStringLiteral("scanWindowsPlatformGamesAsync end, size %1").arg(apps.size()));
    co_return apps;
}

QCoro::Task<> LocalAppsRepo::compareWithDB(LocalAppList list, bool syncWindowsConfigImage) {
    log.d(tag(), "compareWithDB");
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const OwnerGuard guard(this);
    LocalAppCollection &collection = m_services.database().localApps();
    const LocalAppList stored = co_await guarded(guard, collection.readAll());
    QHash<QString, LocalAppPtr> storedById;
    for (const LocalAppPtr &row : stored) {
        if (!storedById.contains(row->appId)) {
            storedById.insert(row->appId, row);
        }
    }
    for (const LocalAppPtr &app : list) {
        const LocalAppPtr row = storedById.value(app->appId);
        if (!app->use3D) {
            app->use3D = row ? row->use3D : std::nullopt;
        }
        if (row && row->select) {
            app->select = row->select;
        }
        app->addTimeMillis = row && row->addTimeMillis ? row->addTimeMillis : std::optional(start);
        app->newInstalled = row && row->newInstalled ? row->newInstalled : std::optional(true);
        if (!syncWindowsConfigImage) {
            app->configurationImageUri = row ? row->configurationImageUri : std::nullopt;
            app->configurationBackgroundUri = row ? row->configurationBackgroundUri : std::nullopt;
        }
    }
    co_await guarded(guard, collection.putAll(list));
    log.d(tag(), QStringLiteral("compareWithDB write all %1 cost %2 ms")
                     .arg(list.size())
                     .arg(QDateTime::currentMSecsSinceEpoch() - start));

    QSet<QString> listed;
    for (const LocalAppPtr &app : list) {
        listed.insert(app->appId);
    }
    const LocalAppList rows = co_await guarded(guard, collection.readAll());
    log.d(tag(), QStringLiteral("compareWithDB DB list %1").arg(rows.size()));
    for (const LocalAppPtr &row : rows) {
        const bool launcherGameGone = row->platformType > 1 && !listed.contains(row->appId);
        if (!row->appId.isEmpty() && row->platformType != 1 && (row->platformType <= 0 || launcherGameGone)) {
            co_await guarded(guard, collection.remove(row->id));
        }
    }
}

QCoro::Task<> LocalAppsRepo::loadFromDB() {
    log.d(tag(), "loadFromDB");
    const OwnerGuard guard(this);
    LocalAppCollection &collection = m_services.database().localApps();
    m_allApps = co_await guarded(guard, collection.readAll());
    emit allAppsChanged();
    LocalAppList selected = co_await guarded(guard, collection.readSelected());
    std::stable_sort(selected.begin(), selected.end(), [](const LocalAppPtr &a, const LocalAppPtr &b) {
        return a->addTimeMillis.value_or(0) > b->addTimeMillis.value_or(0);
    });
    m_selectedApps = std::move(selected);
    emit selectedAppsChanged();
    log.d(tag(), QStringLiteral("loadFromDB all size %1, select size %2")
                     .arg(m_allApps.size())
                     .arg(m_selectedApps.size()));
}

LocalAppPtr LocalAppsRepo::findSelectedAppById(const QString &appId) const {
    const auto found = std::find_if(m_selectedApps.cbegin(), m_selectedApps.cend(),
                                    [&appId](const LocalAppPtr &app) { return app->appId == appId; });
    return found == m_selectedApps.cend() ? nullptr : *found;
}

QCoro::Task<> LocalAppsRepo::setWindowsLocalGameUse3D(LocalAppPtr app) {
    app->use3D.reset();
    const OwnerGuard guard(this);
    co_await guarded(guard, m_services.database().localApps().put(app));
    for (LocalAppList *published : {&m_selectedApps, &m_allApps}) {
        const auto found =
            std::find_if(published->begin(), published->end(), [&app](const LocalAppPtr &candidate) {
                return candidate->appId == app->appId && candidate->appName == app->appName;
            });
        if (found != published->end()) {
            (*found)->use3D.reset();
        }
    }
}

} // namespace stelo
