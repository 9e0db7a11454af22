/*
 * Answers the application's WMI-style hardware queries from the machine itself through the win32
 * helpers. A single shared instance is used. createAndConnectWMIService only checks that the
 * sysroot is a folder, and queryPropertyString maps three fixed class and property pairs to their
 * readers, returning "" with a debug log for any other pair. queryMacAddress walks the enabled
 * adapters in the order they are listed and returns the first non-empty address.
 */
#include "utils/windows/win32_wmi_helper.h"

#include "utils/log/fe_log.h"

#include "win32/machine_identity.h"
#include "win32/sysroot.h"

namespace stelo {
namespace {

const QString kWin32WmiHelperTag = QStringLiteral("Win32WMIHelper");

// Class and property names must match exactly, case included; any other pair gives no value, which
// the caller turns into "".
std::optional<std::string> readProperty(const QString &className, const QString &propertyName) {
    if (className == QLatin1String("Win32_BaseBoard") && propertyName == QLatin1String("SerialNumber")) {
        return win32::boardSerial();
    }
    if (className == QLatin1String("Win32_Processor") && propertyName == QLatin1String("ProcessorId")) {
        return win32::processorId();
    }
    if (className == QLatin1String("Win32_VideoController") && propertyName == QLatin1String("Name")) {
        return win32::graphicsAdapterName();
    }
    return std::nullopt;
}

} // namespace

Win32WMIHelper &Win32WMIHelper::getInstance() {
    // A function-local static: built once, on the first call, and shared by every caller.
    static Win32WMIHelper instance;
    return instance;
}

bool Win32WMIHelper::createAndConnectWMIService() const {
    log.d(kWin32WmiHelperTag, "enter connect wmi ");
    const std::filesystem::path sysroot = win32::sysrootRoot();
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be checked counts as not a
    // folder, the same as a missing one.
    if (!std::filesystem::is_directory(sysroot, ec)) {
        log.e(kWin32WmiHelperTag, QStringLiteral("Could not connect to WMI. sysroot is not a folder: ") +
                                      QString::fromStdString(sysroot.string()));
        return false;
    }
    return true;
}

QString Win32WMIHelper::queryPropertyString(const QString &className, const QString &propertyName) const {
    const auto value = readProperty(className, propertyName);
    if (!value) {
        log.d(kWin32WmiHelperTag,
              QStringLiteral("execQuery + no source for %1.%2").arg(className, propertyName));
        return {};
    }
    const QString result = QString::fromStdString(*value);
    log.d(kWin32WmiHelperTag, QStringLiteral("Current %1: %2").arg(propertyName, result));
    return result;
}

QString Win32WMIHelper::queryMacAddress() const {
    for (const auto &adapter : win32::enabledNetworkAdapters()) {
        // Adapters without an address are logged and skipped, so one without a MAC address does
        // not hide a later adapter that has one.
        if (adapter.macAddress.empty()) {
            log.d(kWin32WmiHelperTag, QStringLiteral("MACAddress is null for this adapter ") +
                                          QString::fromStdString(adapter.name));
            continue;
        }
        const QString address = QString::fromStdString(adapter.macAddress);
        log.d(kWin32WmiHelperTag, QStringLiteral("Found valid MACAddress: ") + address);
        return address;
    }
    log.d(kWin32WmiHelperTag, "queryMacAddress: no more adapters");
    return {};
}

} // namespace stelo
