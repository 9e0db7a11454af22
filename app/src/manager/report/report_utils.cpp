#include "manager/report/report_utils.h"

#include "dimension/dimension.h"
#include "utils/async/compute.h"
#include "utils/struct/module_type.h"
#include "utils/windows/windows_api.h"

#include <QNetworkInterface>

namespace stelo {
namespace {

std::optional<QString> presentText(const QString &text) {
    return text.trimmed().isEmpty() ? std::nullopt : std::optional(text);
}

std::optional<QString> machineIpAddress() {
    QList<QHostAddress> addresses;
    for (const QNetworkInterface &networkInterface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : networkInterface.addressEntries()) {
            addresses.append(entry.ip());
        }
    }
    return firstIpv4Address(addresses);
}

// The installed version of the 3D-driver module as the update items read it; none when the
// module is not installed.
std::optional<QString> installedDriverVersion() {
    const QString version = WindowsAPI::getModuleVersion(ModuleType::nerinDepth3d);
    return version.isEmpty() ? std::nullopt : std::optional<QString>(version);
}

// The worker's message: the sources of the machine values and what is already known of them.
struct MachineQuery {
    ReportSources sources;
    ReportUtils::MachineValues known;
};

ReportUtils::MachineValues readMachineValues(const MachineQuery &query) {
    const auto readIfUnknown = [](const std::optional<QString> &known,
                                  const std::function<QString()> &source) {
        return known ? known : presentText(source());
    };
    ReportUtils::MachineValues values;
    values.cpuModel = readIfUnknown(query.known.cpuModel, query.sources.cpuModel);
    values.cpuId = readIfUnknown(query.known.cpuId, query.sources.processorId);
    values.gpuModel = readIfUnknown(query.known.gpuModel, query.sources.gpuModel);
    values.motherboardId = readIfUnknown(query.known.motherboardId, query.sources.motherBoardSn);
    values.macAddress = readIfUnknown(query.known.macAddress, query.sources.macAddress);
    values.ipAddress = query.sources.ipAddress();
    return values;
}

} // namespace

ReportSources ReportSources::machine() {
    return {
        &WindowsAPI::getCpuModel,
        &WindowsAPI::getProcessorId,
        &WindowsAPI::getGpuModel,
        &WindowsAPI::getMotherBoardSn,
        &WindowsAPI::getMacAddress,
        &machineIpAddress,
        &installedDriverVersion,
        []() -> Environment & { return Environment::getInstance(); },
        [] { return QDateTime::currentDateTime(); },
    };
}

std::optional<QString> firstIpv4Address(const QList<QHostAddress> &addresses) {
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            return address.toString();
        }
    }
    return std::nullopt;
}

ReportUtils &ReportUtils::getInstance() {
    static ReportUtils instance(ReportSources::machine());
    return instance;
}

ReportUtils::ReportUtils(ReportSources sources)
    : m_sources(std::move(sources)) {}

QCoro::Task<ReportCommonFields> ReportUtils::initializeCommonFields() {
    ReportCommonFields fields;
    fields.clientVariant =
        Dimension::getInstance().isFull() ? QStringLiteral("Full") : QStringLiteral("Lite");
    fields.appVersion = m_sources.environment().versionName();
    fields.aiDriverVersion = getAiDriverVersion();
    fields.aiDriverStatus = fields.aiDriverVersion ? 1 : 0;
    fields.monitorSn = getMonitorSn();
    fields.reportTime = getReportTime();
    co_await _readMachineValues();
    fields.ipAddress = getIpAddress();
    fields.env = getEnv();
    fields.deviceName = getDeviceName();
    fields.osVersion = getOsVersion();
    fields.cpuModel = getCpuModel();
    fields.cpuId = getCpuId();
    fields.gpuModel = getGpuModel();
    fields.motherboardId = getMotherboardId();
    fields.macAddress = getMacAddress();
    fields.deviceMcu = getDeviceMcu();
    co_return fields;
}

QCoro::Task<> ReportUtils::_readMachineValues() {
    // The query is a named value: g++ 12 copies a braced temporary in a co_await operand into
    // the coroutine's parameter without its copy constructor, so its strings would be released
    // twice.
    MachineQuery query{m_sources, m_machine};
    const OwnerGuard guard(m_life);
    m_machine = co_await guarded(
        guard, _compute(&readMachineValues, std::move(query), QStringLiteral("reportDevice")));
}

std::optional<QString> ReportUtils::getDeviceName() {
    if (!m_deviceName) {
        m_deviceName = presentText(m_sources.environment().deviceProductName());
    }
    return m_deviceName;
}

std::optional<QString> ReportUtils::getOsVersion() {
    if (!m_osVersion) {
        m_osVersion = presentText(m_sources.environment().os());
    }
    return m_osVersion;
}

std::optional<QString> ReportUtils::getMonitorSn() const {
    return m_sources.environment().deviceIds().monitor;
}

std::optional<QString> ReportUtils::getDeviceMcu() const {
    return m_sources.environment().deviceIds().mcu;
}

QString ReportUtils::getEnv() const {
    return m_sources.environment().currentServerEnvironment() == ServerEnv::test ? QStringLiteral("test")
                                                                                 : QStringLiteral("release");
}

std::optional<QString> ReportUtils::getAiDriverVersion() const {
    const std::optional<QString> version = m_sources.aiDriverVersion();
    return version && !version->isEmpty() ? version : std::nullopt;
}

int ReportUtils::getAiDriverStatus() const {
    return getAiDriverVersion() ? 1 : 0;
}

QString ReportUtils::getReportTime() const {
    return m_sources.now().toString(QStringLiteral("yyyyMMddHHmmss"));
}

ReportFieldChanges ReportUtils::freshFields() const {
    const std::optional<QString> driverVersion = getAiDriverVersion();
    return {
        .aiDriverStatus = driverVersion ? 1 : 0,
        .aiDriverVersion = driverVersion,
        .deviceMcu = getDeviceMcu(),
        .env = getEnv(),
        .monitorSn = getMonitorSn(),
        .reportTime = getReportTime(),
    };
}

} // namespace stelo
