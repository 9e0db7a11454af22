#pragma once

// Where Environment reads the machine from. Each source is one platform call; the defaults
// (machine()) make the real calls, and tests put their own in.

#include "utils/device/device_info.h"
#include "utils/windows/monitor_info.h"
#include "utils/windows/windows_api.h"

#include <QList>
#include <QString>

#include <functional>

namespace stelo {

struct EnvironmentSources {
    // The running executable's version (buildNumber a×10⁶ + b×10⁴ + c×10³ + d, "a.b.c.d").
    std::function<ExecutableVersion()> executableVersion;
    std::function<WindowsInfo()> windowsInfo;
    // BIOS maker and product name.
    std::function<QString()> manufacture;
    std::function<QString()> productName;
    // A REG_SZ value under HKEY_LOCAL_MACHINE, "" when missing.
    std::function<QString(const QString &subKey, const QString &valueName)> localMachineValue;
    std::function<QString()> motherBoardSn;
    std::function<QList<MonitorInfo>()> allMonitorsInfo;
    // The preference "_last_mod_url", "" when unset.
    std::function<QString()> lastModUrl;
    // The build's default mod-list address.
    std::function<QString()> defaultModJsonUrl;

    static EnvironmentSources machine();
};

} // namespace stelo
