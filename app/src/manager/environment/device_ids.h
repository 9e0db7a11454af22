#pragma once

// The device identities used in reports: each a name without white space, ":" and a serial.

#include <QString>

#include <optional>

namespace stelo {

struct DeviceIds {
    // The recognised display's model and serial; absent until a display with a serial is chosen.
    std::optional<QString> monitor;
    // The PC's product name and the 3D display controller's id; absent without that id.
    std::optional<QString> mcu;
    // The PC's product name and the mainboard serial (which may be empty).
    std::optional<QString> mainBoard;

    // "Monitor:<monitor>, MCU:<mcu>, MainBoard:<mainBoard>", an absent field as "null".
    QString toString() const;
    bool operator==(const DeviceIds &) const = default;
};

// The text with every white-space character taken out ("Stereo Book 15" → "StereoBook15").
QString withoutWhiteSpace(const QString &text);

} // namespace stelo
