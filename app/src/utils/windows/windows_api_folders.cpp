/*
 * Answers the user and system folder queries: each method takes a path from the win32 layer and
 * hands it back as a QString, with std::filesystem paths going through fromPath.
 */
#include "utils/windows/windows_api.h"

#include "win32/environment.h"
#include "win32/paths.h"
#include "win32/prefix.h"
#include "win32/user_folders.h"

#include <filesystem>

namespace stelo {
namespace {

QString fromPath(const std::filesystem::path &path) {
    return QString::fromStdString(path.string());
}

} // namespace

QString WindowsAPI::getCurrentUserPath() {
    return QString::fromStdString(win32::profileFolder());
}

// The native logging plugin finds the same folder through the same function.
QString WindowsAPI::getDocumentsPath() {
    return QString::fromStdString(win32::documentsFolder());
}

QString WindowsAPI::getVideosPath() {
    const std::string videos = win32::matchBelow(win32::profileFolder(), "Videos");
    // The error_code overload turns a failed check into false, so a missing folder gives an empty
    // string and never an exception.
    std::error_code error;
    return std::filesystem::is_directory(videos, error) ? QString::fromStdString(videos) : QString();
}

QString WindowsAPI::getSystemDiskPath() {
    const auto drive = win32::envValue("SystemDrive");
    // Without a SystemDrive variable, "C:\" is used before mapping to the host.
    return QString::fromStdString(win32::toHostPath(drive ? *drive : std::string("C:\\")));
}

QString WindowsAPI::getAppDataRoamingPath() {
    return fromPath(win32::roamingAppDataDir());
}

QString WindowsAPI::getAppDataLocalPath() {
    return fromPath(win32::localAppDataDir());
}

QString WindowsAPI::getAppDataLocalLowPath() {
    // The suffix is appended to the text, so "…\Local" becomes "…\LocalLow"; this relies on the
    // local path having no trailing separator.
    return getAppDataLocalPath() + QStringLiteral("Low");
}

QString WindowsAPI::getProgramDataPath() {
    return fromPath(win32::programDataDir());
}

} // namespace stelo
