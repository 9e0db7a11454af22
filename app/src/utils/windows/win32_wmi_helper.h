#pragma once

// The hardware identities a Windows program queries from WMI. On this platform the management
// data is the machine itself, seen through the sysroot: the "service" is that folder, and each
// WMI class and property the application asks for maps to its Linux source.

#include <QString>

#include <filesystem>
#include <optional>

namespace stelo {

struct WmiServices {
    std::filesystem::path sysroot;
};

class Win32WMIHelper {
public:
    static Win32WMIHelper &getInstance();

    // The services of the machine, or nothing when its sysroot is not a folder.
    std::optional<WmiServices> createAndConnectWMIService() const;
    // The property of the first object of the class ("" when there is none); the supported pairs
    // are Win32_BaseBoard.SerialNumber, Win32_Processor.ProcessorId and Win32_VideoController.Name.
    QString queryPropertyString(const WmiServices &services, const QString &className,
                                const QString &propertyName) const;
    // The first non-empty MAC address of an enabled (up, non-loopback) adapter, or "".
    QString queryMacAddress(const WmiServices &services) const;

private:
    Win32WMIHelper() = default;
};

} // namespace stelo
