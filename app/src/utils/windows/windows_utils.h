#pragma once

#include <QString>

namespace stelo {

class WindowsUtils {
public:
    // Documents/<edition's product title>/<subFolder>.
    static QString getOwnDataDir(const QString &subFolder);
    // The application-support folder: the roaming folder's brand and product sub-folders. It
    // holds the preferences file, the log folder and the database.
    static QString getApplicationSupportDir();
    // Makes sure getOwnDataDir(subFolder) exists; failures are logged, never thrown.
    static void createDirectoryIfNotExists(const QString &subFolder);
    // True for a path that starts with a drive letter, a colon and a slash or backslash.
    static bool isValidWindowsDriver(const QString &path);
    // Warns about a prefix without a registry (a mistyped WINEPREFIX) and about a login name that
    // could not name the user's folder.
    static void logPrefixWarnings();
};

} // namespace stelo
