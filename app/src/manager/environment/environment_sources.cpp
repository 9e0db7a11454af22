/*
 * Binds each source to the platform call that reads the running machine; tests build their own
 * EnvironmentSources with other functions instead.
 */
#include "manager/environment/environment_sources.h"

#include "flavors/f.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

namespace stelo {

EnvironmentSources EnvironmentSources::machine() {
    EnvironmentSources sources;
    sources.executableVersion = &WindowsAPI::getCurrentExecutableVersion;
    sources.windowsInfo = &DeviceInfo::windowsInfo;
    sources.manufacture = &WindowsAPI::getManufacture;
    sources.productName = &WindowsAPI::getProductName;
    // Fixes the hive to HKEY_LOCAL_MACHINE, so callers pass only the subkey and the value name.
    sources.localMachineValue = [](const QString &subKey, const QString &valueName) {
        return WindowsAPI::getRegistryKeyValue(WindowsAPI::HKEY_LOCAL_MACHINE, subKey, valueName);
    };
    sources.motherBoardSn = &WindowsAPI::getMotherBoardSn;
    sources.allMonitorsInfo = &WindowsAPI::getAllMonitorsInfo;
    // Reads the preference store on every call, not once at binding, so a value saved later is
    // still seen.
    sources.lastModUrl = [] {
        return SpUtil::getInstance().getString(SpKeys::lastModUrl(), QString());
    };
    sources.defaultModJsonUrl = &F::defaultModJsonUrl;
    return sources;
}

} // namespace stelo
