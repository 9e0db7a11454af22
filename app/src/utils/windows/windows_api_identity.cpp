/*
 * Reads machine identifiers through WMI. Each getter names a class and property, or uses the
 * helper's dedicated query for the MAC address, and runs it inside queryIdentity. queryIdentity
 * connects the shared helper first, and turns a failed connection or a thrown std::exception into
 * an empty string.
 */
#include "utils/log/fe_log.h"
#include "utils/windows/win32_wmi_helper.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_api_log_tag.h"

#include <exception>
#include <functional>

namespace stelo {
namespace {

// The frame every identity query runs in: connect, query, and "" on any failure. Callers read
// these identities during start-up and for every report, so nothing may escape.
QString queryIdentity(const char *operation, const std::function<QString(const Win32WMIHelper &)> &query) {
    try {
        const Win32WMIHelper &helper = Win32WMIHelper::getInstance();
        // A failed connection gives "" with no log line; only exceptions are logged.
        return helper.createAndConnectWMIService() ? query(helper) : QString();
    } catch (const std::exception &error) {
        log.e(kWindowsApiTag,
              QStringLiteral("%1 error: %2").arg(QLatin1String(operation), QString::fromUtf8(error.what())));
        return {};
    }
}

QString queryProperty(const char *operation, const QString &className, const QString &propertyName) {
    // The lambda captures by reference, which holds because queryIdentity calls it before
    // returning.
    return queryIdentity(operation, [&](const Win32WMIHelper &helper) {
        return helper.queryPropertyString(className, propertyName);
    });
}

} // namespace

QString WindowsAPI::getMotherBoardSn() {
    return queryProperty("getMotherBoardSn", QStringLiteral("Win32_BaseBoard"),
                         QStringLiteral("SerialNumber"));
}

QString WindowsAPI::getProcessorId() {
    return queryProperty("getProcessorId", QStringLiteral("Win32_Processor"), QStringLiteral("ProcessorId"));
}

QString WindowsAPI::getGpuModel() {
    return queryProperty("getGpuModel", QStringLiteral("Win32_VideoController"), QStringLiteral("Name"));
}

// The MAC address is not a single property, so the helper's own query runs instead of
// queryProperty.
QString WindowsAPI::getMacAddress() {
    return queryIdentity("getMacAddress",
                         [](const Win32WMIHelper &helper) { return helper.queryMacAddress(); });
}

} // namespace stelo
