#pragma once

// Derived facts of a LocalApp record: the key of the library's change test and the launcher's
// label shown by the game pages.

#include "utils/struct/local_app.h"

#include <QString>

#include <cstddef>

namespace stelo {

class LocalAppExt {
public:
    // One hash over the twelve fields whose change makes a rescan touch the database: appName,
    // appId, imageUri, bgImageUri, headerImageUri, iconPath, smallIcon, installPath, launchCmd,
    // launchParams, uninstallCmd, use3D. An absent field hashes unlike an empty one.
    static std::size_t windowsInfoHashKey(const LocalApp &app);

    // "Steam", "Epic", "Vortia", the localised "Local Games" for a local game, else "".
    static QString platformName(const LocalApp &app);
};

} // namespace stelo
