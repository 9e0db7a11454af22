#pragma once

// The application's view of the Windows machine. On this platform every path it returns is a
// host path inside the prefix, joined with "/"; the registry is the prefix's hive files, and
// processes are started through platform/win32 (never through a shell).

#include "utils/struct/module_type.h"
#include "utils/struct/pair.h"
#include "utils/windows/monitor_info.h"
#include "win32/ico_file.h"
#include "win32/registry.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QWindow;

namespace stelo {

struct OTAInfo;

// What running an installer waits with and how it ends the application; tests put in their own.
struct InstallerHooks {
    std::function<QCoro::Task<>(std::chrono::microseconds)> wait;
    std::function<QCoro::Task<>()> exitApplication;

    static InstallerHooks application();
};

// The version of an executable: "a.b.c.d" and a × 1,000,000 + b × 10,000 + c × 1,000 + d.
// The default is the value callers get when the version cannot be read.
struct ExecutableVersion {
    qint64 buildNumber = 1;
    QString versionName = QStringLiteral("1.0");

    bool operator==(const ExecutableVersion &) const = default;
};

class WindowsAPI {
public:
    static constexpr qint64 HKEY_CURRENT_USER = win32::HKEY_CURRENT_USER;
    static constexpr qint64 HKEY_LOCAL_MACHINE = win32::HKEY_LOCAL_MACHINE;

    // Known folders.
    static QString getDocumentsPath();
    // The profile's Videos folder as it is named on disk; "" when the profile has none.
    static QString getVideosPath();
    static QString getCurrentUserPath();
    static QString getSystemDiskPath();
    static QString getAppDataRoamingPath();
    static QString getAppDataLocalPath();
    static QString getAppDataLocalLowPath();
    static QString getProgramDataPath();

    // Registry. A handle above 0 is open and belongs to the caller, who closes it with
    // regCloseKey; the hives themselves need no closing.
    static QString getRegistryKeyValue(qint64 hive, const QString &subKey, const QString &valueName);
    static qint64 getRegistryKeyHandle(qint64 hive, const QString &subKey);
    static QString regQueryValue(qint64 key, const QString &valueName);
    // The opened sub-key at index, or -2 (no more), -3 (name too long), -4 (cannot be opened),
    // -1 (any other failure).
    static qint64 enumSubKey(qint64 key, int index);
    static void regCloseKey(qint64 key);
    static bool _isRegKeyExist(qint64 hive, const QString &subKey);
    static bool _isExeFileExist(qint64 hive, const QString &subKey, const QString &valueName);

    // Launcher presence.
    static bool isSteamInstalled();
    static bool isEpicInstalled();
    static bool isVortiaInstalled();

    // Machine facts; "" when unknown.
    static QString getManufacture();
    static QString getProductName();
    static QString getCpuModel();

    // Opens a URI or document with the desktop opener, or starts an executable with its
    // parameters in curDir; true when the request was accepted.
    static QCoro::Task<bool> launchApp(QString file, std::optional<QString> params = std::nullopt,
                                       std::optional<QString> curDir = std::nullopt);

    // Runs the installer of an update whose url holds the installer's path: silently for
    // the mod launcher, then the application ends; as it is for the application itself, then the
    // application ends; with empty parameters for the 3D modules. The application ends only when
    // the installer started. True when the installer started or the module has no installer.
    static QCoro::Task<bool> installModule(OTAInfo info,
                                           InstallerHooks hooks = InstallerHooks::application());
    // The folder an installer lies in, whatever its name: its working folder.
    static QString _getPath(const QString &path);
    static QCoro::Task<bool> updateTavik3D(QString path, InstallerHooks hooks);
    static QCoro::Task<bool> updateLauncher(QString path, InstallerHooks hooks);
    static QCoro::Task<bool> updateModLauncher(QString path, InstallerHooks hooks);

    // The application's own top-level windows, found by their exact title.
    static qint64 getWndByTitle(const QString &title);
    static bool hideWindowByTitle(const QString &title);
    static bool restoreWindowByTitle(const QString &title);
    // What those do to a window. Minimised keeps a maximised or full-screen window's state under
    // it, as the desktop's own minimise does; hidden is hidden (to the tray), false when it was not
    // shown; restored takes the minimised state off, or puts back the state a hidden window had, so
    // a window comes back maximised or full screen when it was, then shows, raises and activates it.
    static void minimizeWindow(QWindow *window);
    static bool hideWindow(QWindow *window);
    static void restoreWindow(QWindow *window);
    // Called before a state the user or the application asks for: a restore no longer keeps the
    // window maximised or full screen against the window manager. From then on, the states the
    // window shows on the screen are what a restore of it brings back.
    static void stopKeepingShownState(QWindow *window);
    // Flushes the logs and ends the event loop with exit code 0.
    static QCoro::Task<> exitApplication();

    // File versions of Windows executables (a Windows path or a host path).
    static QString _getFileVersion(const QString &path);
    static quint32 getVersionBlockSize(const QString &path);
    static ExecutableVersion _getExecutableVersion(const QString &path);
    // The application's own version: its executable is an ELF file without a version resource,
    // so the project version is compiled in.
    static ExecutableVersion getCurrentExecutableVersion();
    // The installed version of an updatable module, read from its executable in the prefix: ""
    // when the file is missing or has no version resource, "10" for a module without one.
    static QString getModuleVersion(ModuleType type);

    // Displays plugged in now, one record per display whose EDID could be read, in
    // connector-name order.
    static QList<MonitorInfo> getAllMonitorsInfo();
    static QString _extractManufacturer(const QByteArray &edid);
    // tagWord: 0xFC00 for the monitor name, 0xFF00 for the serial number.
    static QString _extractEDID(const QByteArray &edid, quint16 tagWord);
    static QString _extractDigitalSN(const QByteArray &edid);

    // Hardware identities as the machine reports them (not trimmed); "" on any failure.
    static QString getMotherBoardSn();
    static QString getProcessorId();
    static QString getGpuModel();
    static QString getMacAddress();

    // The executable's icon at 256 × 256 as the bytes of a single-image ICO file (top-down rows),
    // and whether it is the small fallback icon; (empty, true) when the file has no icon.
    static Pair<QByteArray, bool> analyseExeIconWithIconType(const QString &exePath);
    // Empty when the icon's bitmaps cannot be read.
    static QByteArray getIconBytes(const win32::IconBitmaps &icon);
    static quint32 _numBitmapBytes(const win32::Bitmap &bitmap);
};

} // namespace stelo
