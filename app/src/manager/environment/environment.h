#pragma once

// Where and on what the application runs: the backend environment and its address, the own
// version, the operating system, the PC and its displays, the device identities, the display
// the backend recognised and this device's mod-list address.
//
// Every field holds a safe value from construction on ("", 0, empty identities, no displays),
// and each start-up step is guarded on its own, so a failing step never leaves a field unread-
// able for the managers that start after this one. The start-up reads the machine (files and the
// registry) on a worker: the UI thread only stores what came back.

#include "dimension/dimension.h"
#include "manager/base/base_async_mgr.h"
#include "manager/business/beans/bind_info.h"
#include "manager/environment/device_ids.h"
#include "manager/environment/environment_sources.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace stelo {

// The backend hosts of a build (scheme and host, no path).
struct BackendHosts {
    QString chinaTest;
    QString globalTest;
    QString chinaRelease;
    QString globalRelease;

    // The hosts compiled into this build.
    static BackendHosts fromBuild();
};

class Environment : public BaseAsyncMgr {
    Q_OBJECT

public:
    static Environment &getInstance();
    // A separate instance over other sources, for tests.
    static std::unique_ptr<Environment> create(EnvironmentSources sources);

    qint64 buildNumber() const { return m_buildNumber; }
    const QString &versionName() const { return m_versionName; }
    qint64 versionCode() const { return m_versionCode; }
    const QString &os() const { return m_os; }
    const QString &deviceManufacture() const { return m_deviceManufacture; }
    const QString &deviceProductName() const { return m_deviceProductName; }
    const QString &arch() const { return m_arch; }
    const DeviceIds &deviceIds() const { return m_deviceIds; }
    const QList<MonitorInfo> &monitors() const { return m_monitors; }
    // "" until setSupportDeviceModJsonUrl has run.
    const QString &modJsonUrl() const { return m_modJsonUrl; }

    ServerEnv currentServerEnvironment() const;
    Region currentRegion() const;
    // True for production and beta, false for test.
    bool isProductEnv() const;
    // The backend's base address by server environment and region.
    QString getBaseUrl() const;

    // Enumerates the displays anew, stores and returns them.
    QList<MonitorInfo> loadMonitors();
    // Chooses the display the backend recognised (or, without bind info, the first display
    // with a serial number) and sets deviceIds.monitor from it.
    void setSupportMonitor(const std::optional<MonitorBindInfo> &bind);
    // The given address; without one the last one used, else the build's default.
    void setSupportDeviceModJsonUrl(const std::optional<QString> &url);
    // The 3D display controller's id as the registry held it at start-up, or "".
    const QString &getBoeMcuUUID() const { return m_mcuId; }

    // Test seam: other backend hosts than the build's.
    void setBackendHosts(BackendHosts hosts) { m_hosts = std::move(hosts); }

protected:
    QCoro::Task<> initInternal() override;

private:
    explicit Environment(EnvironmentSources sources);

    void setDeviceIds(const QString &mcuId, const QString &boardSerial);
    void setMonitors(QList<MonitorInfo> monitors);

    EnvironmentSources m_sources;
    BackendHosts m_hosts;
    qint64 m_buildNumber = 0;
    QString m_versionName;
    qint64 m_versionCode = 0;
    QString m_os;
    QString m_deviceManufacture;
    QString m_deviceProductName;
    QString m_arch;
    DeviceIds m_deviceIds;
    QString m_mcuId;
    QList<MonitorInfo> m_monitors;
    QString m_modJsonUrl;
};

} // namespace stelo
