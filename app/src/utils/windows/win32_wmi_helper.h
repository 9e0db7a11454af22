#pragma once

// The hardware identities a Windows program queries from WMI. On this platform the management
// data is the machine itself, seen through the sysroot, and each WMI class and property the
// application asks for maps to its Linux source.

#include <QString>

namespace stelo {

class Win32WMIHelper {
public:
    static Win32WMIHelper &getInstance();

    // True when the machine's data can be reached: the sysroot is a folder.
    bool createAndConnectWMIService() const;
    // The property of the first object of the class ("" when there is none); the supported pairs
    // are Win32_BaseBoard.SerialNumber, Win32_Processor.ProcessorId and Win32_VideoController.Name.
    QString queryPropertyString(const QString &className, const QString &propertyName) const;
    // The first non-empty MAC address of an enabled (up, non-loopback) adapter, or "".
    QString queryMacAddress() const;

private:
    Win32WMIHelper() = default;
};

} // namespace stelo
