#pragma once

#include <QString>

namespace stelo {

// What the backend learns about one display from its EDID.
struct MonitorInfo {
    QString manufacturer;
    QString model;
    QString serialNumber;

    QString toString() const;
    bool operator==(const MonitorInfo &) const = default;
};

} // namespace stelo
