/*
 * Builds the application's Windows folder paths from the documents and roaming folders that
 * WindowsAPI reports plus the edition's sub-paths from F. It also creates a data folder on demand,
 * checks drive-letter paths and logs warnings about the prefix. Every member is static and keeps
 * no state, and failures are logged rather than thrown.
 */
#include "utils/windows/windows_utils.h"

#include "flavors/f.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"
#include "win32/prefix.h"
#include "win32/registry_hive.h"

#include <QDir>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

namespace stelo {

QString WindowsUtils::getOwnDataDir(const QString &subFolder) {
    return WindowsAPI::getDocumentsPath() + QLatin1Char('/') + F::windowsDocSubPath() + QLatin1Char('/') +
           subFolder;
}

QString WindowsUtils::getApplicationSupportDir() {
    return WindowsAPI::getAppDataRoamingPath() + QLatin1Char('/') + F::windowsRoamingBrandSubPath() +
           QLatin1Char('/') + F::windowsRoamingProductSubPath();
}

void WindowsUtils::createDirectoryIfNotExists(const QString &subFolder) {
    const QString dir = getOwnDataDir(subFolder);
    log.v("WindowsUtils", QStringLiteral("Directory = ") + dir);
    // QDir::exists is false for a plain file, so a file standing at this path falls through to
    // create_directories instead of returning here.
    if (QDir(dir).exists()) {
        log.v("WindowsUtils", "Directory already exists.");
        return;
    }
    // The error_code overload reports failure through error instead of throwing.
    std::error_code error;
    std::filesystem::create_directories(dir.toStdString(), error);
    // Success needs both no error and a folder at the path afterwards; when there is no error code
    // but no folder either, the logged reason is "not a folder".
    if (!error && QDir(dir).exists()) {
        log.d("WindowsUtils", QStringLiteral("Directory %1 created successfully.").arg(subFolder));
    } else {
        const QString reason =
            error ? QString::fromStdString(error.message()) : QStringLiteral("not a folder");
        log.w("WindowsUtils",
              QStringLiteral("Failed %1 to create directory: %2 (%3)").arg(subFolder, reason, dir));
    }
}

bool WindowsUtils::isValidWindowsDriver(const QString &path) {
    // Static, so the pattern is built once. Only the start is checked: "C:/x" and "c:\\x" match,
    // while "C:" and a UNC path starting with two backslashes do not.
    static const QRegularExpression drive(QStringLiteral("^[a-zA-Z]:[\\\\/]"));
    return !path.isEmpty() && drive.match(path).hasMatch();
}

void WindowsUtils::logPrefixWarnings() {
    if (!win32::prefixHasRegistry()) {
        log.w("WindowsUtils", QStringLiteral("the prefix %1 holds no registry file (system.reg, user.reg); "
                                             "is WINEPREFIX spelled right?")
                                  .arg(QString::fromStdString(win32::prefixRoot().string())));
    }
    // refusedUserName holds a value only when the login name was not used for the user's folder,
    // and the warning then names both.
    if (const auto refused = win32::refusedUserName()) {
        log.w("WindowsUtils",
              QStringLiteral("the login name \"%1\" is not a plain folder name; the user's "
                             "folder in the prefix is \"%2\"")
                  .arg(QString::fromStdString(*refused), QString::fromStdString(win32::prefixUserName())));
    }
}

} // namespace stelo
