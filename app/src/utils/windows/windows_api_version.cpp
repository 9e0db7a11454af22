/*
 * Reads the version numbers of Windows executables and of this build. A file's version is read in
 * three steps: block size, version resource, then fixed file info, stopping and logging at the
 * first that fails. getModuleVersion first maps a module type to its installer's fixed executable
 * path. executableVersion packs the four parts into one number and keeps the dotted text beside
 * it.
 */
#include "utils/log/fe_log.h"
#include "utils/windows/host_path.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_api_log_tag.h"

#include "build_config.h"
#include "win32/version_info.h"

#include <QFileInfo>

#include <limits>

namespace stelo {
namespace {

ExecutableVersion executableVersion(const win32::FileVersion &version) {
    return {qint64(version.major) * 1000000 + qint64(version.minor) * 10000 + qint64(version.patch) * 1000 +
                qint64(version.build),
            QString::fromStdString(version.text())};
}

// GetFileVersionInfoSize, GetFileVersionInfo and the "\" query of VerQueryValue on the file,
// each failure logged as Windows' own calls would fail.
std::optional<win32::FileVersion> readFileVersion(const QString &path) {
    // getVersionBlockSize logs its own failure, so a zero here returns without a further log line.
    if (WindowsAPI::getVersionBlockSize(path) == 0) {
        return std::nullopt;
    }
    const auto block = win32::readVersionResource(hostPath(path).toStdString());
    if (!block) {
        log.w(kWindowsApiTag, "GetFileVersionInfo failed.");
        return std::nullopt;
    }
    const auto info = win32::parseFixedFileInfo(*block);
    if (!info) {
        log.w(kWindowsApiTag, "VerQueryValue failed.");
        return std::nullopt;
    }
    return win32::FileVersion::fromFixedInfo(*info);
}

template <int part> constexpr bool fitsVersionWord() {
    return part >= 0 && part <= std::numeric_limits<std::uint16_t>::max();
}

// Guarantees that the static_casts to uint16 in getCurrentExecutableVersion keep every part
// unchanged.
static_assert(fitsVersionWord<build::versionMajor>() && fitsVersionWord<build::versionMinor>() &&
                  fitsVersionWord<build::versionPatch>() && fitsVersionWord<build::versionTweak>(),
              "each part of the project version must fit the 16 bits a Windows file version gives it");

// The executable of each module that has one, as the module's installer places it.
std::optional<QString> moduleExecutable(ModuleType type) {
    switch (type) {
    case ModuleType::launcher:
    case ModuleType::launcherDemo:
        // These are Windows paths; _getFileVersion maps them through hostPath before any check.
        return QStringLiteral("C:\\Program Files (x86)\\Torrin\\torrin.exe");
    case ModuleType::modLauncher:
        return QStringLiteral("C:\\Program Files (x86)\\Mod\\mod.exe");
    case ModuleType::component3d:
    case ModuleType::nerinDepth3d:
        return QStringLiteral("C:\\Program Files\\Stereo Forge\\Stereo Forge.exe");
    case ModuleType::hv3dApp:
        return QStringLiteral("C:\\Program Files (x86)\\StereoForgePlus\\StereoForgePlus.exe");
    default:
        return std::nullopt;
    }
}

} // namespace

quint32 WindowsAPI::getVersionBlockSize(const QString &path) {
    const std::uint32_t size = win32::versionInfoSize(hostPath(path).toStdString());
    if (size == 0) {
        log.w(kWindowsApiTag, "GetFileVersionInfoSize failed. fviSize = 0");
    }
    return size;
}

QString WindowsAPI::_getFileVersion(const QString &path) {
    // A missing file is logged here and stops before readFileVersion, so none of its failure logs
    // appear.
    if (!QFileInfo(hostPath(path)).isFile()) {
        log.w(kWindowsApiTag, QStringLiteral("_getFileVersion %1 not exist .").arg(path));
        return {};
    }
    const auto version = readFileVersion(path);
    if (!version) {
        return {};
    }
    const QString text = QString::fromStdString(version->text());
    log.d(kWindowsApiTag, QStringLiteral("Version of launcher: ") + text);
    return text;
}

ExecutableVersion WindowsAPI::_getExecutableVersion(const QString &path) {
    const auto version = readFileVersion(path);
    // A failed read gives a default-constructed ExecutableVersion.
    return version ? executableVersion(*version) : ExecutableVersion{};
}

ExecutableVersion WindowsAPI::getCurrentExecutableVersion() {
    return executableVersion(
        {static_cast<std::uint16_t>(build::versionMajor), static_cast<std::uint16_t>(build::versionMinor),
         static_cast<std::uint16_t>(build::versionPatch), static_cast<std::uint16_t>(build::versionTweak)});
}

QString WindowsAPI::getModuleVersion(ModuleType type) {
    const auto path = moduleExecutable(type);
    // A type without a known executable gets the text "10" instead of a file's version.
    return path ? _getFileVersion(*path) : QStringLiteral("10");
}

} // namespace stelo
