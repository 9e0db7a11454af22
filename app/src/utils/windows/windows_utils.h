#pragma once

#include <QString>

namespace stelo {

class WindowsUtils {
public:
    // Documents/<edition's product title>/<subFolder>.
    static QString getOwnDataDir(const QString &subFolder);
    // Makes sure getOwnDataDir(subFolder) exists; failures are logged, never thrown.
    static void createDirectoryIfNotExists(const QString &subFolder);
    // True for a path that starts with a drive letter, a colon and a slash or backslash.
    static bool isValidWindowsDriver(const QString &path);
};

} // namespace stelo
