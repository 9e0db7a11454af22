#include "manager/auto_task/windows_auto_task.h"

#include "manager/environment/environment.h"
#include "manager/local_apps/local_apps_repo.h"
#include "manager/mod/windows_3d_mod_repo.h"
#include "manager/ota/stelo_ota.h"
#include "utils/async/owner_guard.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "utils/network/network_information_monitor.h"

#include <exception>

namespace stelo {

std::chrono::milliseconds autoTaskPeriod(bool isProductEnv) {
    return isProductEnv ? std::chrono::hours(24) : std::chrono::minutes(5);
}

AutoTaskServices AutoTaskServices::application() {
    return {
        [] { return autoTaskPeriod(Environment::getInstance().isProductEnv()); },
        []() -> QCoro::Task<> {
            LocalAppsRepo &library = LocalAppsRepo::getInstance();
            co_await library.waitForDataReady();
            co_await library.loadingAll();
        },
        []() -> QCoro::Task<> {
            Windows3DModRepo &mods = Windows3DModRepo::getInstance();
            co_await mods.waitForDataReady();
            co_await mods.autoCheckAndUpdateMods();
        },
        [](ModuleType type) -> QCoro::Task<> {
            SteloOta &ota = SteloOta::getInstance();
            co_await ota.waitForDataReady();
            co_await ota.checkOta(type);
        },
        [] { return std::make_unique<NetworkInformationMonitor>(); },
    };
}

WindowsAutoTask &WindowsAutoTask::getInstance() {
    static auto *instance = new WindowsAutoTask(AutoTaskServices::application());
    return *instance;
}

WindowsAutoTask::WindowsAutoTask(AutoTaskServices services)
    : m_services(std::move(services)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &WindowsAutoTask::_onDurationTime);
}

QCoro::Task<> WindowsAutoTask::initInternal() {
    _scheduleTimer();
    _initAppLifeCycle();
    _initNetworkChangeListener();
    co_return;
}

std::chrono::milliseconds WindowsAutoTask::_updateDuration() {
    if (!m_updateDuration) {
        m_updateDuration = m_services.updateDuration();
    }
    return *m_updateDuration;
}

void WindowsAutoTask::_scheduleTimer() {
    log.d(tag(), "_scheduleTimer");
    m_timer.start(_updateDuration());
}

void WindowsAutoTask::_onDurationTime() {
    log.d(tag(), "_onDurationTime");
    runDetached(_update(), tag());
    _scheduleTimer();
}

QCoro::Task<> WindowsAutoTask::_update() {
    if (m_updating) {
        log.w(tag(), "_update skipped: the previous run has not ended");
        co_return;
    }
    log.d(tag(), "_update");
    m_updating = true;
    setAutoLoading(true);
    const OwnerGuard guard(this);
    try {
        co_await guarded(guard, m_services.loadLibrary());
        co_await guarded(guard, m_services.checkModList());
        runDetached(m_services.checkOta(ownModuleType()), tag());
    } catch (const OwnerGone &) {
        throw;
    } catch (const std::exception &error) {
        log.e(tag(), "_update failed", error);
    } catch (...) {
        log.e(tag(), "_update failed", LogError("unknown error"));
    }
    setAutoLoading(false);
    m_updating = false;
}

void WindowsAutoTask::_initAppLifeCycle() {
    m_lifecycleListener = std::make_unique<AppLifecycleListener>(
        [this](Qt::ApplicationState state) { _onStateChanged(state); });
    log.d(tag(), QStringLiteral("initAppLifeCycle ") + m_lifecycleListener->toString());
}

void WindowsAutoTask::_onStateChanged(Qt::ApplicationState state) {
    log.d(tag(), QStringLiteral("_onStateChanged ") + lifecycleStateName(state));
}

void WindowsAutoTask::_initNetworkChangeListener() {
    log.d(tag(), "_initNetworkChangeListener");
    m_connectivity = m_services.connectivity();
    connect(m_connectivity.get(), &ConnectivityMonitor::connectivityChanged, this,
            [this](const QList<ConnectivityKind> &kinds) {
                _onConnectivity(QStringLiteral("onConnectivityChanged "), kinds);
            });
    _onConnectivity(QStringLiteral("checkConnectivity "), m_connectivity->checkConnectivity());
}

void WindowsAutoTask::_onConnectivity(const QString &label, const QList<ConnectivityKind> &kinds) {
    for (const ConnectivityKind kind : kinds) {
        log.d(tag(), label + connectivityKindName(kind));
    }
    if (!kinds.contains(ConnectivityKind::none) && !_networkConnected) {
        _networkConnected = true;
        _onNetworkFirstConnect();
    }
}

void WindowsAutoTask::_onNetworkFirstConnect() {
    log.d(tag(), "_onNetworkFirstConnect");
}

void WindowsAutoTask::setAutoLoading(bool autoLoading) {
    if (m_autoLoading == autoLoading) {
        return;
    }
    m_autoLoading = autoLoading;
    emit autoLoadingChanged(autoLoading);
}

} // namespace stelo
