/*
 * Keeps the mod list, the stored mod rows and the selected installed games in step, and publishes
 * the view records the library pages read. Start-up first waits for the awaited managers and
 * cleans leftover mod placements. It then loads the rows, loads the list, deletes rows whose game
 * left the list, and starts a detached check of whether the list is due. After that, the setters
 * emit change signals that initObserver wires to recomputing the view lists. The in-progress lists
 * change only through addProgress and removeProgress, and deletions run through m_gate with the
 * affected game ids. Every dependency comes in through the services bundle, which
 * ModRepoServices::application fills for the application.
 */
#include "manager/mod/windows_3d_mod_repo.h"

#include "flavors/f.h"
#include "manager/business/business.h"
#include "manager/database/database_manager.h"
#include "manager/environment/environment.h"
#include "manager/local_apps/local_apps_repo.h"
#include "manager/mod/list/stelo_game_bean_ext.h"
#include "manager/mod/mod_file_placer.h"
#include "manager/mod/state/support_games.h"
#include "manager/report/report_manager.h"
#include "utils/async/run_detached.h"
#include "utils/consent/agreement_consent.h"
#include "utils/log/fe_log.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"
#include "win32/boot_clock.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

namespace stelo {
namespace {

const QString logTag = QStringLiteral("Windows3DModRepo");
const QString databaseTag = QStringLiteral("Windows3DModRepo.Database");

// Logs a tri-state value as true, false or null.
QString optionalText(const std::optional<bool> &value) {
    return value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null");
}

QString optionalText(const std::optional<qint64> &value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

QString localTime(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString gameNames(const SteloGameDaoList &rows) {
    QStringList names;
    for (const SteloGameDaoPtr &row : rows) {
        names << row->gameName;
    }
    return names.join(QStringLiteral(", "));
}

// Builds one log text: each game's name, states, versions, configuration flag and mode, then the
// names grouped by mod state. QMap orders the groups by enum value. For example,
// "SteloState.steloNotInstall: ..." comes before "SteloState.steloInstalled: ...".
QString supportGamesReport(const GameVOList &games) {
    QStringList states;
    QMap<int, QStringList> namesByState;
    for (const GameVO &game : games) {
        states << QStringLiteral("[%1, %2, %3, %4, %5, %6, %7]")
                      .arg(game.name, enumText(game.modState), enumText(game.configState),
                           optionalText(game.modVersion), optionalText(game.installedModVersion),
                           game.useConfigFile ? QStringLiteral("true") : QStringLiteral("false"),
                           game.preferMode ? enumText(*game.preferMode) : QStringLiteral("null"));
        namesByState[static_cast<int>(game.modState)] << game.name;
    }
    QString report =
        QStringLiteral("allSupportGames %1\n%2").arg(games.size()).arg(states.join(QStringLiteral(", ")));
    for (auto it = namesByState.cbegin(); it != namesByState.cend(); ++it) {
        report +=
            QStringLiteral("\n%1: %2")
                .arg(enumText(static_cast<SteloState>(it.key())), it.value().join(QStringLiteral(", ")));
    }
    return report;
}

// Each record goes in as a GameVO gadget value, which the Q_DECLARE_METATYPE in game_vo.h allows.
QVariantList toVariants(const GameVOList &games) {
    QVariantList values;
    values.reserve(games.size());
    for (const GameVO &game : games) {
        values.append(QVariant::fromValue(game));
    }
    return values;
}

} // namespace

// The lambdas look up their singletons each time they are called, not when the bundle is built.
// removeModFiles is not set here.
ModRepoServices ModRepoServices::application() {
    ModRepoServices services;
    services.awaitedManagers = {&SpUtil::getInstance(), &Environment::getInstance(), &Business::getInstance(),
                                &DatabaseManager::getInstance(), &LocalAppsRepo::getInstance()};
    services.database = []() -> LocalDatabase & {
        return DatabaseManager::getInstance().database();
    };
    services.localApps = &LocalAppsRepo::getInstance();
    services.preferences = &SpUtil::getInstance();
    services.business = &Business::getInstance();
    services.modList.environment = []() -> Environment & {
        return Environment::getInstance();
    };
    services.modList.businessApi = []() -> BusinessApi & {
        return Business::getInstance().api();
    };
    services.modList.gate = [] {
        return AgreementConsent::getInstance().untilGiven();
    };
    // The interval is fixed when the bundle is built: 24 hours in the production environment and
    // 15 minutes otherwise.
    services.modListCheckInterval = Environment::getInstance().isProductEnv()
                                        ? std::chrono::milliseconds(std::chrono::hours(24))
                                        : std::chrono::milliseconds(std::chrono::minutes(15));
    services.canSelectPreferMode = F::canSelectPreferMode();
    services.nowMs = [] {
        return QDateTime::currentMSecsSinceEpoch();
    };
    services.bootClockMs = [] {
        return static_cast<qint64>(win32::bootClockNow().count());
    };
    // The report is started with runDetached, so the caller of reportEvent does not await it.
    services.reportEvent = [](QString eventName, ReportParams params) {
        runDetached(ReportManager::getInstance().reportEvent(std::move(eventName), std::move(params)),
                    logTag);
    };
    return services;
}

// Created on first use and reached through a function-local static pointer, so static destruction
// at exit does not destroy it.
Windows3DModRepo &Windows3DModRepo::getInstance() {
    static auto *instance = new Windows3DModRepo();
    return *instance;
}

Windows3DModRepo::Windows3DModRepo()
    : Windows3DModRepo(ModRepoServices::application()) {}

// m_loader is given m_services.modList, the member's copy, since the parameter has already been
// moved from.
Windows3DModRepo::Windows3DModRepo(ModRepoServices services)
    : m_services(std::move(services))
    , m_loader(m_services.modList)
    , m_copyModOnGameStart(F::copyModOnGameStart()) {}

Windows3DModRepo::~Windows3DModRepo() = default;

// The order matters: the managers must be ready before any read, stale placements go before the
// rows are used, and offline deletion needs both the rows and the list.
QCoro::Task<> Windows3DModRepo::initInternal() {
    log.d(logTag, "Windows3DModRepo initInternal");
    m_loader._initHttpClients();
    for (BaseAsyncMgr *manager : m_services.awaitedManagers) {
        co_await whileAlive(manager->waitForDataReady());
    }
    // Mod files left in a game folder by a crash go before anything else touches them.
    const LaunchTime startedAt = _launchTime();
    const StalePlacementCleanup cleaned = co_await whileAlive(cleanupStaleModFiles(startedAt));
    // Placements of games still running are kept and are checked again at cleaned.recheckAtMs.
    m_placementsLeftRunning = cleaned.left;
    _keepLeft({}, cleaned);
    _planLeftPlacementCheck(cleaned.recheckAtMs);
    log.d(logTag, QStringLiteral("stale mod placements cleaned: %1, left for running games: %2")
                      .arg(cleaned.cleaned)
                      .arg(cleaned.left.size()));
    // Rows load before the list because _checkServerValid may delete every stored row, and
    // _processAllOfflineGames compares the list with the rows.
    co_await _loadSupportGamesFromDb();
    co_await loadModList();
    co_await _processAllOfflineGames();
    // Returns at once; the due check runs detached after the business manager is ready.
    co_await autoCheckAndUpdateMods();
    // Connected only now that the rows and the list exist; this start-up is the one place it is
    // connected.
    connect(m_services.localApps, &LocalAppsRepo::selectedAppsChanged, this,
            &Windows3DModRepo::_updateInstalled3DGameWhenLocalAppChanged);
    // The setters above emitted before initObserver connected the recomputes, so both view lists
    // are computed directly once here.
    _computeAllSupportGames();
    _updateNotSupportLocalApp();
    initObserver();
}

void Windows3DModRepo::initObserver() {
    // The library's selectedApps listener was connected by the start-up, once.
    connect(this, &Windows3DModRepo::steloListChanged, this, [this] {
        _computeAllSupportGames();
        _updateNotSupportLocalApp();
    });
    connect(this, &Windows3DModRepo::installed3DGamesChanged, this,
            &Windows3DModRepo::_computeAllSupportGames);
    connect(this, &Windows3DModRepo::supportGamesInDbChanged, this,
            &Windows3DModRepo::_computeAllSupportGames);
    connect(this, &Windows3DModRepo::progressChanged, this, &Windows3DModRepo::_computeAllSupportGames);
}

// Each change emits progressChanged, which rebuilds every supported record so the states follow.
void Windows3DModRepo::addProgress(ModProgress kind, const SteloGameBean &entry) {
    m_progress.add(kind, entry);
    emit progressChanged(kind);
}

void Windows3DModRepo::removeProgress(ModProgress kind, qint64 gameId) {
    m_progress.remove(kind, gameId);
    emit progressChanged(kind);
}

// Builds the end action of an in-progress mark, capturing the kind and id by value. When
// guard.alive() is false at call time, the action does nothing.
std::function<void()> Windows3DModRepo::progressEnd(ModProgress kind, qint64 gameId) {
    return [this, guard = OwnerGuard(m_life), kind, gameId] {
        if (guard.alive()) {
            removeProgress(kind, gameId);
        }
    };
}

// The result is success only when the network load produced a list. Only then is the time stored,
// so after a failure the next check still finds the list due.
QCoro::Task<ModResultEnum> Windows3DModRepo::loadModList() {
    co_await whileAlive(m_loader._getModJsonByDeviceInfos());
    // Runs before the load, so a changed list URL removes every stored mod before the new list
    // applies.
    co_await _checkServerValid();
    const bool loaded = co_await loadModListFromNetwork();
    const ModResultEnum result = loaded ? ModResultEnum::success : ModResultEnum::jsonLoadFailed;
    m_lastModListResult = result;
    if (result == ModResultEnum::success) {
        co_await whileAlive(m_services.preferences->setInt(SpKeys::modLastUpdate(), m_services.nowMs()));
    }
    co_return result;
}

QCoro::Task<> Windows3DModRepo::_checkServerValid() {
    log.d(logTag, "_checkServerValid");
    const QString current = m_services.modList.environment().modJsonUrl();
    const QString stored = m_services.preferences->getString(SpKeys::lastModUrl(), QString());
    // With no stored URL nothing is deleted; the current URL is stored in every case.
    if (!stored.isEmpty() && stored != current) {
        log.w(logTag, "_checkServerValid, to delete mods");
        // deleteMods takes its rows by value, so the reload inside it that replaces
        // m_supportGamesInDb does not pull the rows out from under it.
        co_await deleteMods(m_supportGamesInDb);
    }
    co_await whileAlive(m_services.preferences->setString(SpKeys::lastModUrl(), current));
}

QCoro::Task<bool> Windows3DModRepo::loadModListFromNetwork() {
    m_loader._initHttpClients();
    log.d(logTag, "loadModJsonFromNetwork");
    std::optional<SteloList> list = co_await whileAlive(m_loader._loadConfigJson());
    const bool loaded = list.has_value();
    // On failure the previous list stays in place and no signal is emitted.
    if (list) {
        QStringList entries;
        for (const SteloGameBean &entry : list->games) {
            entries << entry.name + QLatin1Char('|') +
                           (entry.useConfigFile ? QStringLiteral("true") : QStringLiteral("false"));
        }
        // The log texts are collected before this move, since setSteloList takes the list.
        setSteloList(std::move(*list));
        log.d(logTag, QStringLiteral("searchedModBean ") + entries.join(QLatin1Char(',')));
    }
    log.d(logTag, "loadModJsonFromNetwork end");
    co_return loaded;
}

QCoro::Task<> Windows3DModRepo::autoCheckAndUpdateMods() {
    // The repository is passed as a parameter rather than captured: a coroutine copies its
    // parameters into its frame, but not the captures of the lambda object, which dies after this
    // statement.
    runDetached(
        [](Windows3DModRepo *self) -> QCoro::Task<> {
            if (BaseAsyncMgr *business = self->m_services.business) {
                co_await self->whileAlive(business->waitForDataReady());
            }
            co_await self->_autoCheckAndUpdateModsInternal();
        }(this),
        logTag);
    co_return;
}

QCoro::Task<> Windows3DModRepo::_autoCheckAndUpdateModsInternal() {
    m_loader._initHttpClients();
    // The time of the last successful load. For example, with a 15-minute interval, a load at
    // 10:00 checked at 10:20 is due, and checked at 10:10 it is not.
    const qint64 last = m_services.preferences->getInt(SpKeys::modLastUpdate());
    const qint64 now = m_services.nowMs();
    log.d(logTag, QStringLiteral("_autoCheckAndUpdateMods lastUpdateTime %1, currentTime %2")
                      .arg(localTime(last), localTime(now)));
    // A stored time in the future (the clock was set back) counts as expired: it would otherwise
    // block reloads until the clock caught up.
    if (last > now || now - last > m_services.modListCheckInterval.count()) {
        log.d(logTag, QStringLiteral("now is %1, need update").arg(localTime(now)));
        co_await loadModList();
    } else {
        log.d(logTag, QStringLiteral("now is %1, need not update").arg(localTime(now)));
    }
}

QCoro::Task<> Windows3DModRepo::_loadSupportGamesFromDb() {
    // Replaces the rows wholesale and then pairs them with the installed games again, so callers
    // that write rows reload through here afterwards.
    SteloGameDaoList rows = co_await whileAlive(m_services.database().steloGameDaos().readAll());
    QStringList texts;
    for (const SteloGameDaoPtr &row : rows) {
        texts << QStringLiteral("(%1/%2/%3/%4/%5)")
                     .arg(QString::number(row->gameId), row->gameName, optionalText(row->useConfigFile),
                          optionalText(row->configStateCode), optionalText(row->prefer3D));
    }
    setSupportGamesInDb(std::move(rows));
    log.d(databaseTag,
          QStringLiteral("_loadSupportGamesFromDb [") + texts.join(QStringLiteral(", ")) + QLatin1Char(']'));
    _updateInstalled3DGames();
}

// Pairs whatever rows it is given, not only the stored ones; _removeModFiles passes the rows being
// deleted.
InstalledGameList Windows3DModRepo::_getInstalled3DGamesInfo(const SteloGameDaoList &rows) const {
    QStringList apps;
    for (const LocalAppPtr &app : selectedApps()) {
        apps << app->appId + QLatin1Char('/') + app->appName;
    }
    log.d(logTag, QStringLiteral("appList ") + apps.join(QLatin1Char(',')));
    return SupportGames::installed3DGamesInfo(rows, selectedApps());
}

void Windows3DModRepo::_updateInstalled3DGames() {
    InstalledGameList pairs = _getInstalled3DGamesInfo(m_supportGamesInDb);
    QStringList texts;
    for (const InstalledGame &pair : pairs) {
        texts << QStringLiteral("%1/%2/%3/%4")
                     .arg(QString::number(pair.first->gameId), pair.first->gameName,
                          pair.second->installPath.value_or(QStringLiteral("null")),
                          optionalText(pair.first->prefer3D));
    }
    log.d(logTag, QStringLiteral("_updateInstalled3DGames ") + texts.join(QStringLiteral(", ")));
    setInstalled3DGames(std::move(pairs));
}

// A change in the selected apps changes both the pairs and the uncovered apps; the supported list
// follows through installed3DGamesChanged.
void Windows3DModRepo::_updateInstalled3DGameWhenLocalAppChanged() {
    log.d(logTag, "_updateInstalled3DGameWhenLocalAppChanged");
    _updateInstalled3DGames();
    _updateNotSupportLocalApp();
}

void Windows3DModRepo::_computeAllSupportGames() {
    log.d(logTag, "_computeAllSupportGames");
    // Rebuilt from scratch from the current list, apps, pairs and progress; without a list the
    // result is empty.
    m_allSupportGames =
        SupportGames::allSupportGames(m_steloList, selectedApps(), m_installed3DGames, m_progress);
    emit allSupportGamesChanged();
    log.w(logTag, supportGamesReport(m_allSupportGames));
}

void Windows3DModRepo::_updateNotSupportLocalApp() {
    log.d(logTag, "_updateNotSupportLocalApp");
    m_notSupportGames = SupportGames::notSupportGames(m_steloList, selectedApps());
    QStringList names;
    for (const GameVO &game : m_notSupportGames) {
        names << game.name;
    }
    log.d(logTag, QStringLiteral("notSupportGames ") + names.join(QStringLiteral(", ")));
    emit notSupportGamesChanged();
}

QCoro::Task<> Windows3DModRepo::_processAllOfflineGames() {
    log.d(logTag, "_processAllOfflineGames");
    if (!m_steloList) {
        co_return;
    }
    // Rows whose game id no longer appears in the list are deleted along with their files. Without
    // a list nothing is deleted, since every row would count as offline.
    const SteloGameDaoList offline = SupportGames::offlineRows(*m_steloList, m_supportGamesInDb);
    log.d(logTag, QStringLiteral("offline games ") + gameNames(offline));
    if (!offline.isEmpty()) {
        co_await deleteMods(offline);
    }
}

// The record is taken by value, so it stays valid across the awaits. Only the first row with the
// game id is changed.
QCoro::Task<> Windows3DModRepo::setGamePrefer3D(GameVO game, bool prefer3D) {
    log.d(logTag, QStringLiteral("setGamePrefer3D %1, %2").arg(game.name, prefer3D ? "true" : "false"));
    const auto found =
        std::find_if(m_supportGamesInDb.cbegin(), m_supportGamesInDb.cend(),
                     [&game](const SteloGameDaoPtr &row) { return row->gameId == game.gameId; });
    if (found == m_supportGamesInDb.cend()) {
        co_return;
    }
    const SteloGameDaoPtr row = *found;
    // The row object is shared, so the pairs see the new preference before the write completes.
    row->prefer3D = prefer3D;
    co_await _addModToDb(row);
    co_await _loadSupportGamesFromDb();
}

QCoro::Task<> Windows3DModRepo::_addModToDb(SteloGameDaoPtr row) {
    log.d(databaseTag, QStringLiteral("_addModToDb [%1]").arg(row->gameName));
    // The earlier row is matched by game name, not by id, and may be the row itself; in that case
    // its own values stay.
    const auto earlier =
        std::find_if(m_supportGamesInDb.cbegin(), m_supportGamesInDb.cend(),
                     [&row](const SteloGameDaoPtr &stored) { return stored->gameName == row->gameName; });
    const SteloGameDaoPtr previous = earlier == m_supportGamesInDb.cend() ? nullptr : *earlier;
    // A code is copied only into a row that has none.
    if (!row->configStateCode && previous) {
        row->configStateCode = previous->configStateCode;
    }
    // For example, a new row without a preference, after an earlier row with prefer3D false, stays
    // false; with no earlier row, or an earlier one without a preference, it becomes true.
    if (!row->prefer3D) {
        row->prefer3D = previous ? previous->prefer3D.value_or(true) : true;
    }
    co_await whileAlive(m_services.database().steloGameDaos().put(row));
}

// Returns the pairs whose files could not be removed. Empty input returns at once without going
// through the gate.
QCoro::Task<InstalledGameList> Windows3DModRepo::deleteMods(SteloGameDaoList rows) {
    log.d(logTag, QStringLiteral("deleteMod ") + gameNames(rows));
    if (rows.isEmpty()) {
        co_return {};
    }
    QList<qint64> gameIds;
    for (const SteloGameDaoPtr &row : rows) {
        gameIds.append(row->gameId);
    }
    // A named local, not a temporary of the awaiting expression: GCC 12 destroys such a temporary
    // twice once the coroutine resumes, which releases the rows it holds twice.
    const std::function<QCoro::Task<InstalledGameList>()> operation = [this, rows] {
        return _deleteModsNow(rows);
    };
    const InstalledGameList failed = co_await m_gate.runForAll<InstalledGameList>(gameIds, operation);
    co_return failed;
}

QCoro::Task<InstalledGameList> Windows3DModRepo::_deleteModsNow(SteloGameDaoList rows) {
    // Configuration files are restored and rows deleted only when every file removal succeeded;
    // otherwise the rows stay stored. The rows are reloaded in either case.
    const InstalledGameList failed = co_await _removeModFiles(rows);
    if (failed.isEmpty()) {
        co_await _restoreUserConfigFiles(rows);
        co_await _deleteModsFromDb(rows);
    }
    co_await _loadSupportGamesFromDb();
    co_return failed;
}

QCoro::Task<InstalledGameList> Windows3DModRepo::_removeModFiles(SteloGameDaoList rows) {
    // An injected removal takes precedence. Otherwise only rows whose game is installed get paired
    // and have their files removed.
    if (m_services.removeModFiles) {
        co_return co_await whileAlive(m_services.removeModFiles(std::move(rows)));
    }
    co_return co_await _removeModFilesOfPairs(_getInstalled3DGamesInfo(rows));
}

QCoro::Task<> Windows3DModRepo::_deleteModsFromDb(SteloGameDaoList rows) {
    // Deletes by the database row id (row->id), not by the game id.
    log.d(databaseTag, QStringLiteral("_deleteModFromDb [%1]").arg(gameNames(rows)));
    QList<qint64> ids;
    for (const SteloGameDaoPtr &row : rows) {
        ids.append(row->id);
    }
    co_await whileAlive(m_services.database().steloGameDaos().removeAll(ids));
}

// Each setter replaces the whole value and emits its signal; the recomputes hang on these signals
// once initObserver has run.
void Windows3DModRepo::setSupportGamesInDb(SteloGameDaoList rows) {
    m_supportGamesInDb = std::move(rows);
    emit supportGamesInDbChanged();
}

void Windows3DModRepo::setInstalled3DGames(InstalledGameList pairs) {
    m_installed3DGames = std::move(pairs);
    emit installed3DGamesChanged();
}

void Windows3DModRepo::setSteloList(SteloList list) {
    m_steloList = std::move(list);
    emit steloListChanged();
}

// Every read builds a new variant list from the current records.
QVariantList Windows3DModRepo::allSupportGamesForQml() const {
    return toVariants(m_allSupportGames);
}

QVariantList Windows3DModRepo::notSupportGamesForQml() const {
    return toVariants(m_notSupportGames);
}

// Read from the library repository on every call, never kept here.
const LocalAppList &Windows3DModRepo::selectedApps() const {
    return m_services.localApps->selectedApps();
}

} // namespace stelo
