#pragma once

// Who is asking: the PC (by its BIOS product name and maker) and its displays (by the model and
// maker codes read from their EDID).

#include "utils/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace stelo {

struct DeviceBindInfo {
    QString deviceName;
    QString deviceManufacturer;

    OrderedJson toJson() const;
};

struct MonitorBindInfo {
    std::optional<QString> monitorName;
    std::optional<QString> monitorManufacturer;

    OrderedJson toJson() const;
    static MonitorBindInfo fromJson(const QJsonObject &json);
};

QString apiPayloadText(const MonitorBindInfo &info);

} // namespace stelo
