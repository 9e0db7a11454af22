#pragma once

// The periodic driver: one period after start-up and then every period, it rescans the game
// library, lets the mod repository reload an old mod list and asks the update manager about
// the application's own module. It also logs the application's lifecycle and notes the first
// time the network is up.

#include "manager/auto_task/app_lifecycle_listener.h"
#include "manager/base/base_async_mgr.h"
#include "utils/network/connectivity_monitor.h"
#include "utils/struct/module_type.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace stelo {

// The timer period: a day in production and beta builds, five minutes in test builds.
std::chrono::milliseconds autoTaskPeriod(bool isProductEnv);

// What the task drives; the application's are the managers, tests bring their own.
struct AutoTaskServices {
    // The timer period, asked once.
    std::function<std::chrono::milliseconds()> updateDuration;
    // Waits until the game library is ready, then rescans the launchers.
    std::function<QCoro::Task<>()> loadLibrary;
    // Waits until the mod repository is ready, then starts its list check (returns at once).
    std::function<QCoro::Task<>()> checkModList;
    // Waits until the update manager is ready, then checks the module.
    std::function<QCoro::Task<>(ModuleType)> checkOta;
    std::function<std::unique_ptr<ConnectivityMonitor>()> connectivity;

    static AutoTaskServices application();
};

class WindowsAutoTask : public BaseAsyncMgr {
    Q_OBJECT
    Q_PROPERTY(bool autoLoading READ autoLoading NOTIFY autoLoadingChanged)

public:
    static WindowsAutoTask &getInstance();
    explicit WindowsAutoTask(AutoTaskServices services);

    // True while a timer run rescans the library; the game pages show it.
    bool autoLoading() const { return m_autoLoading; }

signals:
    void autoLoadingChanged(bool autoLoading);

protected:
    QCoro::Task<> initInternal() override;

private:
    std::chrono::milliseconds _updateDuration();
    void _scheduleTimer();
    void _onDurationTime();
    QCoro::Task<> _update();
    void _initAppLifeCycle();
    void _onStateChanged(Qt::ApplicationState state);
    void _initNetworkChangeListener();
    void _onConnectivity(const QString &label, const QList<ConnectivityKind> &kinds);
    void _onNetworkFirstConnect();
    void setAutoLoading(bool autoLoading);

    AutoTaskServices m_services;
    std::optional<std::chrono::milliseconds> m_updateDuration;
    QTimer m_timer;
    std::unique_ptr<AppLifecycleListener> m_lifecycleListener;
    std::unique_ptr<ConnectivityMonitor> m_connectivity;
    bool _networkConnected = false;
    bool m_updating = false;
    bool m_autoLoading = false;
};

} // namespace stelo
