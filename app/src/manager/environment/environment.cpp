/*
 * Holds what the application learns about its build, machine and displays, and picks the backend
 * address from the current server environment and region. Start-up sends all platform reads
 * through readMachine on a worker. Each read is wrapped by attempt, so one that fails gives
 * nothing while the others still report. Back on the owner's thread, initInternal copies only the
 * facts that arrived into the fields. setDeviceIds fills the controller and mainboard identities
 * at start-up; setSupportMonitor later adds the display identity, using the list kept by
 * setMonitors. The mod-list address is chosen separately, by setSupportDeviceModJsonUrl.
 */
#include "manager/environment/environment.h"

#include "backend_hosts.h"
#include "utils/async/compute.h"
#include "utils/async/owner_guard.h"
#include "utils/http/address_for_log.h"
#include "utils/log/fe_log.h"
#include "utils/struct/version_code.h"

#include <QStringList>

#include <exception>
#include <optional>
#include <tuple>
#include <utility>

namespace stelo {
namespace {

const QString logTag = QStringLiteral("Environment");

// Runs one start-up read; a failure is logged and gives nothing, so the step's fields keep their
// values.
template <typename Read> auto attempt(const char *name, Read read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const std::exception &error) {
        log.w(logTag, QStringLiteral("%1 failed").arg(QLatin1String(name)), error);
    } catch (...) {
        log.w(logTag, QStringLiteral("%1 failed").arg(QLatin1String(name)), LogError("unknown error"));
    }
    return std::nullopt;
}

// What the start-up reads from the machine: files below the sysroot and the prefix's registry,
// which a hostile or damaged file can make slow, so they are read on a worker.
struct MachineFacts {
    std::optional<ExecutableVersion> version;
    std::optional<WindowsInfo> windows;
    // The BIOS maker and product name.
    std::optional<std::pair<QString, QString>> device;
    std::optional<QList<MonitorInfo>> monitors;
    // The 3D display controller's id and the board serial.
    std::optional<std::pair<QString, QString>> identities;
};

// Takes the sources by value, so the worker calls its own copies of the functions.
MachineFacts readMachine(EnvironmentSources sources) {
    MachineFacts facts;
    facts.version = attempt("version", sources.executableVersion);
    facts.windows = attempt("os", sources.windowsInfo);
    // Both BIOS reads share one attempt: if either throws, neither value is kept.
    facts.device = attempt("device", [&] { return std::pair(sources.manufacture(), sources.productName()); });
    facts.monitors = attempt("loadMonitors", sources.allMonitorsInfo);
    // Likewise, a throw from either the registry read or the serial read drops both values.
    facts.identities = attempt("deviceIds", [&] {
        return std::pair(
            sources.localMachineValue(QStringLiteral("SOFTWARE\\BOE"), QStringLiteral("MACHINE_MCU_UUID")),
            sources.motherBoardSn());
    });
    return facts;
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
    // Created on first call and never deleted, so the reference stays valid for the rest of the
    // process.
    static auto *instance = new Environment(EnvironmentSources::machine());
    return *instance;
}

std::unique_ptr<Environment> Environment::create(EnvironmentSources sources) {
    return std::unique_ptr<Environment>(new Environment(std::move(sources)));
}

Environment::Environment(EnvironmentSources sources)
    : m_sources(std::move(sources))
    , m_hosts(BackendHosts::fromBuild()) {}

// Read from Dimension on every call rather than stored, so getBaseUrl follows any change to the
// environment or region.
ServerEnv Environment::currentServerEnvironment() const {
    return Dimension::getInstance().serverEnv();
}

Region Environment::currentRegion() const {
    return Dimension::getInstance().region();
}

bool Environment::isProductEnv() const {
    return currentServerEnvironment() != ServerEnv::test;
}

// Example: region cn in the test environment gives chinaTest + "/api"; outside cn the host is
// returned without "/api".
QString Environment::getBaseUrl() const {
    const bool china = currentRegion() == Region::cn;
    if (currentServerEnvironment() == ServerEnv::test) {
        return china ? m_hosts.chinaTest + QStringLiteral("/api") : m_hosts.globalTest;
    }
    return china ? m_hosts.chinaRelease + QStringLiteral("/api") : m_hosts.globalRelease;
}

QCoro::Task<> Environment::initInternal() {
    const MachineFacts facts =
        co_await guarded(OwnerGuard(this), _compute(&readMachine, m_sources, sameLogAsCaller()));
    if (facts.version) {
        m_buildNumber = facts.version->buildNumber;
        m_versionName = facts.version->versionName;
        // The version code comes from the four-part version name, not from buildNumber.
        m_versionCode = getVersionCodeFromFourStageName(m_versionName);
        log.d(logTag, QStringLiteral("buildNumber %1, versionName %2, versionCode %3")
                          .arg(m_buildNumber)
                          .arg(m_versionName)
                          .arg(m_versionCode));
    }
    if (facts.windows) {
        m_os = facts.windows->productName + QLatin1Char(' ') + facts.windows->displayVersion;
    }
    if (facts.device) {
        std::tie(m_deviceManufacture, m_deviceProductName) = *facts.device;
        // Set only when the device read succeeded; otherwise arch stays "".
        m_arch = QStringLiteral("x86");
    }
    if (facts.monitors) {
        setMonitors(*facts.monitors);
    }
    if (facts.identities) {
        // Must follow the device step, since setDeviceIds reads m_deviceProductName; if that read
        // failed, the name is "" and the identities start with ":".
        setDeviceIds(facts.identities->first, facts.identities->second);
    }
    log.d(logTag,
          QStringLiteral("init os %1, deviceIds %2, versionName %3, manu %4, deviceProductName %5, arch %6, "
                         "currentRegion %7")
              .arg(m_os, m_deviceIds.toString(), m_versionName, m_deviceManufacture, m_deviceProductName,
                   m_arch, toText(currentRegion())));
}

// Example: product "Stereo Book 15", controller id X, serial S gives mcu "StereoBook15:X" and
// mainBoard "StereoBook15:S". An empty controller id leaves mcu absent, but mainBoard is always
// set, even as "StereoBook15:". The whole DeviceIds is replaced, so a monitor identity set earlier
// is dropped.
void Environment::setDeviceIds(const QString &mcuId, const QString &boardSerial) {
    m_mcuId = mcuId;
    const QString name = withoutWhiteSpace(m_deviceProductName);
    DeviceIds ids;
    if (!mcuId.isEmpty()) {
        ids.mcu = name + QLatin1Char(':') + mcuId;
    }
    ids.mainBoard = name + QLatin1Char(':') + boardSerial;
    m_deviceIds = ids;
    log.d(logTag, QStringLiteral("_initDeviceIds end ") + m_deviceIds.toString());
}

QList<MonitorInfo> Environment::loadMonitors() {
    setMonitors(m_sources.allMonitorsInfo());
    return m_monitors;
}

// Logs each display on its own line, then once more in a single joined line.
void Environment::setMonitors(QList<MonitorInfo> monitors) {
    m_monitors = std::move(monitors);
    QStringList texts;
    for (const MonitorInfo &monitor : m_monitors) {
        log.d(logTag, QStringLiteral("Monitor info: ") + monitorText(monitor));
        texts << QLatin1Char('[') + monitorText(monitor) + QLatin1Char(']');
    }
    log.d(logTag, QStringLiteral("Monitor info: ") + texts.join(QStringLiteral(", ")));
}

// With bind info, the first display whose model and manufacturer both match is chosen, whether or
// not it has a serial; without it, the first display with a serial. When none qualifies, deviceIds
// is left unchanged.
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
    // A chosen display without a serial clears the monitor identity; model "View 27" with serial
    // 123 gives "View27:123".
    m_deviceIds.monitor =
        chosen->serialNumber.isEmpty()
            ? std::nullopt
            : std::optional(withoutWhiteSpace(chosen->model) + QLatin1Char(':') + chosen->serialNumber);
    log.d(logTag, QStringLiteral("update deviceIds ") + m_deviceIds.toString());
}

// Order: the given address, then the cached preference if it is not empty, then the build's
// default. The given address is not written back to the preference here.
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

} // namespace stelo
