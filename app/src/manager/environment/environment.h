#pragma once

#include "dimension/dimension.h"
#include "manager/base/base_async_mgr.h"

#include <QString>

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

    qint64 buildNumber() const { return m_buildNumber; }
    const QString &versionName() const { return m_versionName; }

    ServerEnv currentServerEnvironment() const;
    Region currentRegion() const;
    bool isProductEnv() const;
    // The backend's base address by server environment and region.
    QString getBaseUrl() const;

    // Test seam: other backend hosts than the build's.
    void setBackendHosts(BackendHosts hosts) { m_hosts = std::move(hosts); }

protected:
    QCoro::Task<> initInternal() override;

private:
    Environment();

    BackendHosts m_hosts;
    qint64 m_buildNumber = 0;
    QString m_versionName;
};

} // namespace stelo
