#include "manager/environment/environment.h"

#include "backend_hosts.h"
#include "utils/http/address_for_log.h"
#include "utils/log/fe_log.h"
#include "utils/struct/version_code.h"

#include <QStringList>

#include <exception>

namespace stelo {
namespace {

const QString logTag = QStringLiteral("Environment");

// Runs one start-up step; a failure is logged and leaves the step's fields at their values.
template <typename Step> void guarded(const char *name, Step step) {
    try {
        step();
    } catch (const std::exception &error) {
        log.w(logTag, QStringLiteral("%1 failed").arg(QLatin1String(name)), error);
    } catch (...) {
        log.w(logTag, QStringLiteral("%1 failed").arg(QLatin1String(name)), LogError("unknown error"));
    }
}

QString monitorText(const MonitorInfo &monitor) {
    return QStringLiteral("manufacturer: %1, model: %2, serialNumber: %3")
        .arg(monitor.manufacturer, monitor.model, monitor.serialNumber);
}

} // namespace

BackendHosts BackendHosts::fromBuild() {
    return {QString::fromUtf8(build::backendHostCnTest), QString::fromUtf8(build::backendHostFnTest),
            QString::fromUtf8(build::backendHostCnRelease), QString::fromUtf8(build::backendHostFnRelease)};
}

Environment &Environment::getInstance() {
    static auto *instance = new Environment(EnvironmentSources::machine());
    return *instance;
}

std::unique_ptr<Environment> Environment::create(EnvironmentSources sources) {
    return std::unique_ptr<Environment>(new Environment(std::move(sources)));
}

Environment::Environment(EnvironmentSources sources)
    : m_sources(std::move(sources))
    , m_hosts(BackendHosts::fromBuild()) {}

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
    guarded("version", [this] {
        const ExecutableVersion version = m_sources.executableVersion();
        m_buildNumber = version.buildNumber;
        m_versionName = version.versionName;
        m_versionCode = getVersionCodeFromFourStageName(m_versionName);
        log.d(logTag, QStringLiteral("buildNumber %1, versionName %2, versionCode %3")
                          .arg(m_buildNumber)
                          .arg(m_versionName)
                          .arg(m_versionCode));
    });
    guarded("os", [this] {
        const WindowsInfo info = m_sources.windowsInfo();
        m_os = info.productName + QLatin1Char(' ') + info.displayVersion;
    });
    guarded("device", [this] {
        m_deviceManufacture = m_sources.manufacture();
        m_deviceProductName = m_sources.productName();
        m_arch = QStringLiteral("x86");
    });
    co_await _initDeviceIds();
    log.d(logTag,
          QStringLiteral("init os %1, deviceIds %2, versionName %3, manu %4, deviceProductName %5, arch %6, "
                         "currentRegion %7")
              .arg(m_os, m_deviceIds.toString(), m_versionName, m_deviceManufacture, m_deviceProductName,
                   m_arch, toText(currentRegion())));
}

QCoro::Task<> Environment::_initDeviceIds() {
    guarded("loadMonitors", [this] { loadMonitors(); });
    guarded("deviceIds", [this] {
        const QString id = getBoeMcuUUID();
        const QString serial = m_sources.motherBoardSn();
        const QString name = withoutWhiteSpace(m_deviceProductName);
        DeviceIds ids;
        if (!id.isEmpty()) {
            ids.mcu = name + QLatin1Char(':') + id;
        }
        ids.mainBoard = name + QLatin1Char(':') + serial;
        m_deviceIds = ids;
    });
    log.d(logTag, QStringLiteral("_initDeviceIds end ") + m_deviceIds.toString());
    co_return;
}

QList<MonitorInfo> Environment::loadMonitors() {
    m_monitors = m_sources.allMonitorsInfo();
    QStringList texts;
    for (const MonitorInfo &monitor : m_monitors) {
        log.d(logTag, QStringLiteral("Monitor info: ") + monitorText(monitor));
        texts << QLatin1Char('[') + monitorText(monitor) + QLatin1Char(']');
    }
    log.d(logTag, QStringLiteral("Monitor info: ") + texts.join(QStringLiteral(", ")));
    return m_monitors;
}

void Environment::setSupportMonitor(const std::optional<MonitorBindInfo> &bind) {
    log.d(logTag,
          QStringLiteral("setSupportMonitor ") + (bind ? apiPayloadText(*bind) : QStringLiteral("null")));
    const MonitorInfo *chosen = nullptr;
    for (const MonitorInfo &monitor : m_monitors) {
        const bool qualifies =
            bind ? (bind->monitorName == monitor.model && bind->monitorManufacturer == monitor.manufacturer)
                 : !monitor.serialNumber.isEmpty();
        if (qualifies) {
            chosen = &monitor;
            break;
        }
    }
    if (chosen == nullptr) {
        return;
    }
    m_deviceIds.monitor =
        chosen->serialNumber.isEmpty()
            ? std::nullopt
            : std::optional(withoutWhiteSpace(chosen->model) + QLatin1Char(':') + chosen->serialNumber);
    log.d(logTag, QStringLiteral("update deviceIds ") + m_deviceIds.toString());
}

void Environment::setSupportDeviceModJsonUrl(const std::optional<QString> &url) {
    log.d(logTag, QStringLiteral("setSupportDeviceModJsonUrl ") +
                      (url ? addressForLog(*url) : QStringLiteral("null")));
    if (url) {
        m_modJsonUrl = *url;
        log.d(logTag, QStringLiteral("init modJsonUrl ") + addressForLog(m_modJsonUrl));
        return;
    }
    const QString cached = m_sources.lastModUrl();
    if (!cached.isEmpty()) {
        m_modJsonUrl = cached;
        log.d(logTag, QStringLiteral("init modJsonUrl by cache ") + addressForLog(m_modJsonUrl));
        return;
    }
    m_modJsonUrl = m_sources.defaultModJsonUrl();
    log.d(logTag, QStringLiteral("init modJsonUrl by default ") + addressForLog(m_modJsonUrl));
}

QString Environment::getBoeMcuUUID() const {
    return m_sources.localMachineValue(QStringLiteral("SOFTWARE\\BOE"), QStringLiteral("MACHINE_MCU_UUID"));
}

} // namespace stelo
