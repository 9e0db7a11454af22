#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_api_log_tag.h"

#include "win32/machine_info.h"

namespace stelo {
// Wine fills the BIOS and processor keys only in the volatile part of its registry, which is
// never saved to the hive files; the same facts come from DMI and /proc/cpuinfo instead.

QString WindowsAPI::getManufacture() {
    const QString text = QString::fromStdString(win32::systemManufacturer());
    if (!text.isEmpty()) {
        log.d(kWindowsApiTag, QStringLiteral("getManufacture : ") + text);
    }
    return text;
}

QString WindowsAPI::getProductName() {
    const QString text = QString::fromStdString(win32::systemProductName());
    if (!text.isEmpty()) {
        log.d(kWindowsApiTag, QStringLiteral("getProductName : ") + text);
    }
    return text;
}

QString WindowsAPI::getCpuModel() {
    return QString::fromStdString(win32::cpuModelName());
}

} // namespace stelo
