#pragma once

// Collects what a usage report says about the device. The machine values (processor, graphics
// adapter, mainboard, MAC address, IP address) are slow to read, so they are read once, on a
// worker; one that came back empty is read again at the next collection. The device identities,
// the 3D driver's version, the environment and the time are read fresh for every event.

#include "manager/environment/environment.h"
#include "manager/report/report_common_fields.h"
#include "utils/async/owner_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace stelo {

// Where the report values come from; machine() makes the real calls, tests bring their own.
struct ReportSources {
    // The Windows machine values, "" when unknown. Called on a worker thread.
    std::function<QString()> cpuModel;
    std::function<QString()> processorId;
    std::function<QString()> gpuModel;
    std::function<QString()> motherBoardSn;
    std::function<QString()> macAddress;
    // The machine's first IPv4 address that is not loopback. Called on a worker thread.
    std::function<std::optional<QString>()> ipAddress;
    // The installed version of the 3D-driver module, absent when it is not installed.
    std::function<std::optional<QString>()> aiDriverVersion;
    std::function<Environment &()> environment;
    std::function<QDateTime()> now;

    static ReportSources machine();
};

// The first address that is IPv4 and not loopback, in the given order.
std::optional<QString> firstIpv4Address(const QList<QHostAddress> &addresses);

class ReportUtils {
public:
    static ReportUtils &getInstance();
    explicit ReportUtils(ReportSources sources);

    QCoro::Task<ReportCommonFields> initializeCommonFields();

    std::optional<QString> getCpuModel() const { return m_machine.cpuModel; }
    std::optional<QString> getCpuId() const { return m_machine.cpuId; }
    std::optional<QString> getGpuModel() const { return m_machine.gpuModel; }
    std::optional<QString> getMotherboardId() const { return m_machine.motherboardId; }
    std::optional<QString> getMacAddress() const { return m_machine.macAddress; }
    std::optional<QString> getIpAddress() const { return m_machine.ipAddress; }
    std::optional<QString> getDeviceName();
    std::optional<QString> getOsVersion();
    std::optional<QString> getMonitorSn() const;
    std::optional<QString> getDeviceMcu() const;
    QString getEnv() const;
    std::optional<QString> getAiDriverVersion() const;
    int getAiDriverStatus() const;
    // Now, as "yyyyMMddHHmmss".
    QString getReportTime() const;

    // What is read fresh for every event.
    ReportFieldChanges freshFields() const;

    struct MachineValues {
        std::optional<QString> cpuModel;
        std::optional<QString> cpuId;
        std::optional<QString> gpuModel;
        std::optional<QString> motherboardId;
        std::optional<QString> macAddress;
        std::optional<QString> ipAddress;
    };

private:
    // Reads the machine values still unknown on a worker.
    QCoro::Task<> _readMachineValues();

    ReportSources m_sources;
    MachineValues m_machine;
    std::optional<QString> m_deviceName;
    std::optional<QString> m_osVersion;
    LifeToken m_life;
};

} // namespace stelo
