/*
 * Maps each module type to a display title, a localised description and the installed version,
 * each through a switch over the type. The two app modules share every entry; any other module
 * gets empty text.
 */
#include "manager/ota/ota_item_info_ext.h"

#include "flavors/f.h"
#include "l10n/s.h"
#include "manager/environment/environment.h"
#include "utils/windows/windows_api.h"

namespace stelo {

QString OtaItemInfoExt::title(ModuleType type) {
    switch (type) {
    case ModuleType::stelo:
    case ModuleType::steloLite:
        return F::productName();
    case ModuleType::nerinDepth3d:
        return QStringLiteral("Stereo Forge");
    case ModuleType::hv3dApp:
        return QStringLiteral("Stereo Forge Plus");
    default:
        return {};
    }
}

QString OtaItemInfoExt::desc(ModuleType type) {
    switch (type) {
    case ModuleType::stelo:
    case ModuleType::steloLite:
        return S::current().str_main_app();
    case ModuleType::nerinDepth3d:
        return S::current().str_3d_component_desc();
    case ModuleType::hv3dApp:
        return S::current().str_3d_app_desc();
    default:
        return {};
    }
}

std::optional<QString> OtaItemInfoExt::currentVersion(ModuleType type) {
    switch (type) {
    case ModuleType::stelo:
    case ModuleType::steloLite:
        return Environment::getInstance().versionName();
    case ModuleType::nerinDepth3d:
    case ModuleType::hv3dApp: {
        // An empty file version means it could not be read, which gives none. Callers such as
        // OtaItem::fresh turn that back into "" with value_or.
        const QString version = WindowsAPI::getModuleVersion(type);
        return version.isEmpty() ? std::nullopt : std::optional<QString>(version);
    }
    default:
        return QString();
    }
}

} // namespace stelo
