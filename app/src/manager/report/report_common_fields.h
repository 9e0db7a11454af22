#pragma once

// What every usage report says about the installation and the device, and the report line built
// from it. The record is never changed; copyWith makes the copy an event is sent with.

#include <QString>

#include <optional>

namespace stelo {

// The values an event reads fresh; an absent one keeps the collected value.
struct ReportFieldChanges {
    std::optional<int> aiDriverStatus;
    std::optional<QString> aiDriverVersion;
    std::optional<QString> deviceMcu;
    std::optional<QString> env;
    std::optional<QString> monitorSn;
    std::optional<QString> reportTime;
};

struct ReportCommonFields {
    // "Full" or "Lite".
    QString clientVariant;
    QString appVersion;
    // 1 when the 3D-driver module is installed, else 0.
    int aiDriverStatus = 0;
    std::optional<QString> aiDriverVersion;
    std::optional<QString> monitorSn;
    std::optional<QString> deviceName;
    std::optional<QString> osVersion;
    std::optional<QString> cpuModel;
    std::optional<QString> cpuId;
    std::optional<QString> gpuModel;
    std::optional<QString> motherboardId;
    std::optional<QString> macAddress;
    std::optional<QString> deviceMcu;
    // "test" or "release".
    QString env;
    // Logged with the fields, not part of the line.
    std::optional<QString> ipAddress;
    // Local time, "yyyyMMddHHmmss".
    QString reportTime;

    ReportCommonFields copyWith(const ReportFieldChanges &changes) const;

    // The 19 fields of the line joined by "|"; params is the encoded parameter text. A "|"
    // inside a value becomes "/", so a game or machine name cannot shift the fields after it.
    QString toCsvString(const QString &eventName, const QString &params) const;

    // "ReportCommonFields(clientVariant: Full, ...)", an absent value as "null".
    QString toString() const;
};

} // namespace stelo
