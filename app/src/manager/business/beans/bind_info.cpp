/*
 * JSON writers for the device and display identities, and a reader for the display's. The
 * display's two fields may be absent and are then written as a default JSON value, while the
 * device's two are always written as text.
 */
#include "manager/business/beans/bind_info.h"

#include "utils/json/json_read.h"

namespace stelo {
namespace {

OrderedJson nullable(const std::optional<QString> &text) {
    return text ? OrderedJson(*text) : OrderedJson();
}

} // namespace

OrderedJson DeviceBindInfo::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("device_name"), deviceName},
        {QStringLiteral("device_manufacturer"), deviceManufacturer},
    });
}

OrderedJson MonitorBindInfo::toJson() const {
    return OrderedJson::object({
        {QStringLiteral("monitor_name"), nullable(monitorName)},
        {QStringLiteral("monitor_manufacturer"), nullable(monitorManufacturer)},
    });
}

MonitorBindInfo MonitorBindInfo::fromJson(const QJsonObject &json) {
    return {json::optionalText(json, QStringLiteral("monitor_name")),
            json::optionalText(json, QStringLiteral("monitor_manufacturer"))};
}

// A result's text form shows the same JSON that the request body carries.
QString apiPayloadText(const MonitorBindInfo &info) {
    return info.toJson().toText();
}

} // namespace stelo
