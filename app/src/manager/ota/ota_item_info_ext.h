#pragma once

// What the update centre shows for a module and which version of it is installed. Only the
// application itself and the two 3D modules have a title, a description and a version; every
// other module passes through as an identifier.

#include "utils/struct/module_type.h"

#include <QString>

#include <optional>

namespace stelo {

class OtaItemInfoExt {
public:
    static QString title(ModuleType type);
    // Localised, read when asked for so that it follows the current language.
    static QString desc(ModuleType type);
    // The installed version: the running application's for the app modules, the executable's
    // file version for the 3D modules (none when it cannot be read), "" for any other module.
    static std::optional<QString> currentVersion(ModuleType type);
};

} // namespace stelo
