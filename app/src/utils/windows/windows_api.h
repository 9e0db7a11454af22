#pragma once

// The application's view of the Windows machine. On this platform every path it returns is a
// host path inside the prefix, joined with "/".

#include <QString>

namespace stelo {

class WindowsAPI {
public:
    // Known folders.
    static QString getDocumentsPath();
    static QString getCurrentUserPath();
    static QString getSystemDiskPath();
    static QString getAppDataRoamingPath();
    static QString getAppDataLocalPath();
    static QString getAppDataLocalLowPath();
    static QString getProgramDataPath();
};

} // namespace stelo
