#include "utils/windows/windows_api.h"

#include "win32/paths.h"
#include "win32/prefix.h"

namespace stelo {
namespace {

QString fromPath(const std::filesystem::path &path) {
    return QString::fromStdString(path.string());
}

} // namespace

QString WindowsAPI::getCurrentUserPath() {
    const auto profile = win32::envValue("USERPROFILE");
    return profile ? QString::fromStdString(win32::toHostPath(*profile)) : QString();
}

QString WindowsAPI::getDocumentsPath() {
    const QString profile = getCurrentUserPath();
    if (profile.isEmpty()) {
        // Without a profile the documents folder is the prefix user's, never a relative path.
        return fromPath(win32::documentsDir());
    }
    return profile + QStringLiteral("/Documents");
}

QString WindowsAPI::getSystemDiskPath() {
    const auto drive = win32::envValue("SystemDrive");
    return QString::fromStdString(win32::toHostPath(drive ? *drive : std::string("C:\\")));
}

QString WindowsAPI::getAppDataRoamingPath() {
    return fromPath(win32::roamingAppDataDir());
}

QString WindowsAPI::getAppDataLocalPath() {
    return fromPath(win32::localAppDataDir());
}

QString WindowsAPI::getAppDataLocalLowPath() {
    return getAppDataLocalPath() + QStringLiteral("Low");
}

QString WindowsAPI::getProgramDataPath() {
    return fromPath(win32::programDataDir());
}

} // namespace stelo
