#include "manager/environment/environment.h"

#include "backend_hosts.h"

namespace stelo {

BackendHosts BackendHosts::fromBuild() {
    return {QString::fromUtf8(build::backendHostCnTest), QString::fromUtf8(build::backendHostFnTest),
            QString::fromUtf8(build::backendHostCnRelease), QString::fromUtf8(build::backendHostFnRelease)};
}

Environment &Environment::getInstance() {
    static auto *instance = new Environment();
    return *instance;
}

Environment::Environment()
    : m_hosts(BackendHosts::fromBuild()) {}

ServerEnv Environment::currentServerEnvironment() const {
    return Dimension::getInstance().serverEnv();
}

Region Environment::currentRegion() const {
    return Dimension::getInstance().region();
}

bool Environment::isProductEnv() const {
    return currentServerEnvironment() != ServerEnv::test;
}

QString Environment::getBaseUrl() const {
    const bool china = currentRegion() == Region::cn;
    if (currentServerEnvironment() == ServerEnv::test) {
        return china ? m_hosts.chinaTest + QStringLiteral("/api") : m_hosts.globalTest;
    }
    return china ? m_hosts.chinaRelease + QStringLiteral("/api") : m_hosts.globalRelease;
}

QCoro::Task<> Environment::initInternal() {
    co_return;
}

} // namespace stelo
