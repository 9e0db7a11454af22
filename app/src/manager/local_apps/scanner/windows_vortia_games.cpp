/*
 * Finds the games the Vortia launcher has installed and turns each into a LocalApp record, off the
 * UI thread. scanLocalApps hands scanVortiaInstalledGames to _compute. That function returns
 * nothing when the launcher is absent; otherwise it makes the icon folder, walks the HKCU Skiff
 * sub-keys through skiffApp, then reads a game list and resolves each entry's own registry key
 * through listApp. Both paths end in vortiaApp, which writes the icon and throws when it cannot,
 * and the per-sub-key and per-entry try blocks catch that, so a failing game drops only itself.
 * Registry handles go through owned so they stay owned until their scope ends.
 */
#include "manager/local_apps/scanner/windows_vortia_games.h"

#include "manager/local_apps/scanner/launcher_file_limits.h"
#include "manager/local_apps/scanner/launcher_game_files.h"
#include "utils/asset/assets.h"
#include "utils/async/compute.h"
#include "utils/file/bounded_read.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_utils.h"
#include "win32/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>
#include <stdexcept>

namespace stelo {
namespace {

const QString kWindowsVortiaGamesTag = QStringLiteral("vortia");
const QString kVortiaIconFolder = QStringLiteral("vortia");
const QString kVortiaLaunchTemplate = QStringLiteral("vortia://action=StartFor&game_id=%1&auto_launch=1");
// _getSkiffAppName strips this suffix from the first matching folder entry, so an entry "Foo"
// followed by this suffix yields the name "Foo".
const QString kUninstallerSuffix = QStringLiteral("卸载.exe");
// The walk reads the sub-keys with the indexes 0 to this one.
constexpr int kMaxSkiffIndex = 1024;
// enumSubKey's answers that end the walk: no more sub-keys, or the key itself failed.
constexpr qint64 kNoMoreSubKeys = -2;
constexpr qint64 kEnumFailed = -1;

// An opened key handle owned until the end of its scope; nothing for a failed open.
win32::UniqueRegKey owned(qint64 handle) {
    // Only positive handles are kept. Zero and the negative codes of enumSubKey (-1, -2) become
    // the empty handle 0, so they are never owned as keys.
    return win32::UniqueRegKey(handle > 0 ? handle : 0);
}

// Throwing lets the catch blocks in _scanVortiaSkiffApps and _scanVortiaConfigItems log the
// message and skip only the game being built.
[[noreturn]] void failVortiaScan(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

bool isFolder(const QString &hostPath) {
    // An empty path is rejected outright rather than handed to QFileInfo.
    return !hostPath.isEmpty() && QFileInfo(hostPath).isDir();
}

bool isFile(const QString &hostPath) {
    return !hostPath.isEmpty() && QFileInfo(hostPath).isFile();
}

// Builds the record of one game; no record exists without an icon, because a failed
// writeLauncherIcon throws here. installPath gets the host folder, while exeName is the caller's
// registry or list name.
LocalApp vortiaApp(const QString &id, const QString &name, const QString &installPath, const QString &exeName,
                   const QString &hostExe) {
    QString error;
    const std::optional<LauncherIcon> icon = writeLauncherIcon(kVortiaIconFolder, name, id, hostExe, &error);
    if (!icon) {
        failVortiaScan(error);
    }
    LocalApp app(id, name, QString());
    // 5 is the type that WindowsGameConfigImageHelper::platformWord maps to "vortia", so these
    // games take part in the configuration picture refresh.
    app.platformType = 5;
    app.iconPath = icon->path;
    app.smallIcon = icon->smallIcon;
    app.installPath = installPath;
    app.exeBaseName = exeName;
    app.select = true;
    app.launchCmd = launchAddress(kVortiaLaunchTemplate, id);
    return app;
}

// The game of one Skiff sub-key, or nothing when its folder, name, id or executable is missing.
std::optional<LocalApp> skiffApp(qint64 key) {
    const QString folder = WindowsAPI::regQueryValue(key, QStringLiteral("InstallPath"));
    // File checks use the host form of the registry path, but the game id is read from the raw
    // registry path further down; _getSkiffGameId splits on both slash kinds, so either form works
    // there.
    const QString hostFolder = launcherHostPath(folder);
    if (!isFolder(hostFolder)) {
        return std::nullopt;
    }
    const QString name = WindowsVortiaGames::_getSkiffAppName(hostFolder);
    if (name.isEmpty()) {
        return std::nullopt;
    }
    const QString id = WindowsVortiaGames::_getSkiffGameId(folder);
    if (id.isEmpty()) {
        return std::nullopt;
    }
    log.d(kWindowsVortiaGamesTag,
          QStringLiteral("appName %1, gameId %2, install path %3").arg(name, id, folder));
    // "setup" is tried before "setup_x64", and the first one whose host file exists wins; the base
    // name comes from the registry path, not from the host one.
    for (const QString &valueName : {QStringLiteral("setup"), QStringLiteral("setup_x64")}) {
        const QString exe = WindowsAPI::regQueryValue(key, valueName);
        const QString hostExe = launcherHostPath(exe);
        if (isFile(hostExe)) {
            return vortiaApp(id, name, hostFolder, exeBaseName(exe), hostExe);
        }
    }
    return std::nullopt;
}

// The game of one list entry, or nothing when it is skipped or not installed.
std::optional<LocalApp> listApp(const VortiaGameListItem &item) {
    // Entries without a registry key or a name are dropped before any registry access.
    if (item.regInstall.isEmpty() || item.zarnName.isEmpty()) {
        return std::nullopt;
    }
    const win32::UniqueRegKey key = owned(WindowsAPI::getRegistryKeyHandle(
        WindowsAPI::HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\") + item.regInstall));
    if (!key.isOpen()) {
        log.w(kWindowsVortiaGamesTag, "_scanVortiaConfigItems hKey failed ");
        return std::nullopt;
    }
    // The folder value is named by regLocation, or "InstallPath" when the list leaves it empty.
    const QString folder = WindowsAPI::regQueryValue(
        key.get(), item.regLocation.isEmpty() ? QStringLiteral("InstallPath") : item.regLocation);
    const QString hostFolder = launcherHostPath(folder);
    if (!isFolder(hostFolder)) {
        return std::nullopt;
    }
    // Built from the raw registry folder, not the host one; it is both the signature candidate and
    // the final fallback.
    const QString signaturePath = folder + QLatin1Char('\\') + item.fileSignatures;
    QString candidate;
    // With signatures the candidate is the signature path. Otherwise the setup value (regSetup, or
    // "setup" by default) wins over "setup_x64". When both are empty the candidate stays "" and
    // fails the file check.
    if (item.useSignatures && !item.fileSignatures.isEmpty()) {
        log.d(kWindowsVortiaGamesTag, QStringLiteral("appName %1, gameId %2, use fileSignatures %3")
                                          .arg(item.zarnName, item.gameId, signaturePath));
        candidate = signaturePath;
    } else {
        const QString setup = WindowsAPI::regQueryValue(
            key.get(), item.regSetup.isEmpty() ? QStringLiteral("setup") : item.regSetup);
        const QString setup64 = WindowsAPI::regQueryValue(key.get(), QStringLiteral("setup_x64"));
        if (!setup.isEmpty() || !setup64.isEmpty()) {
            log.d(kWindowsVortiaGamesTag, QStringLiteral("appName %1, gameId %2, installPath %3")
                                              .arg(item.zarnName, item.gameId, folder));
            candidate = setup.isEmpty() ? setup64 : setup;
        }
    }
    // A candidate that is not an existing file falls back to the signature path, so a stale setup
    // value still finds the game through fileSignatures.
    const QString exe = isFile(launcherHostPath(candidate)) ? candidate : signaturePath;
    const QString hostExe = launcherHostPath(exe);
    if (!isFile(hostExe)) {
        return std::nullopt;
    }
    // The executable name always comes from fileSignatures, even when the icon was taken from a
    // setup executable.
    return vortiaApp(item.gameId, item.zarnName, hostFolder, exeBaseName(item.fileSignatures), hostExe);
}

// The entries of a game list file; nothing when it is missing, unreadable or not a list.
std::optional<QList<VortiaGameListItem>> gameListItems(const QString &path, const QString &logName) {
    QString error;
    // The read is capped at vortiaGameListBytes. A missing or oversized file and a bad list all
    // reach the single error log below, with the message of whichever step failed.
    const std::optional<QByteArray> bytes =
        readFileBounded(path, launcher_limits::vortiaGameListBytes, &error);
    const std::optional<VortiaGameList> list =
        bytes ? VortiaGameList::fromJson(*bytes, &error) : std::nullopt;
    if (!list) {
        log.e(kWindowsVortiaGamesTag, QStringLiteral("%1 Error: %2: %3").arg(logName, path, error));
        return std::nullopt;
    }
    log.d(kWindowsVortiaGamesTag, QStringLiteral("%1 %2").arg(logName).arg(list->dataVersion));
    // An empty list comes back as present but empty; _scanVortiaByConfig treats that like a
    // failure and falls back.
    return list->data;
}

// Everything the Vortia launcher has installed; runs on the scan worker.
QList<LocalApp> scanVortiaInstalledGames() {
    // Without the launcher the icon folder is not created and no registry key is read.
    if (!WindowsAPI::isVortiaInstalled()) {
        return {};
    }
    // The folder must exist before vortiaApp writes icons into it.
    WindowsUtils::createDirectoryIfNotExists(kVortiaIconFolder);
    QList<LocalApp> apps = WindowsVortiaGames::_scanVortiaSkiffApps();
    apps.append(WindowsVortiaGames::_scanVortiaByConfig(WindowsVortiaGames::roamingGameListPath()));
    return apps;
}

} // namespace

WindowsVortiaGames &WindowsVortiaGames::getInstance() {
    // Created on first call and never deleted.
    static auto *instance = new WindowsVortiaGames();
    return *instance;
}

QString WindowsVortiaGames::roamingGameListPath() {
    return WindowsUtils::getApplicationSupportDir() + QStringLiteral("/vortia_list.json");
}

QString WindowsVortiaGames::defaultGameListAsset() {
    return QStringLiteral("assets/vortia_list.json");
}

QCoro::Task<QList<LocalApp>> WindowsVortiaGames::scanLocalApps() {
    // The registry, the game lists and the icons are read on a worker; the UI thread only awaits
    // the records.
    const QString worker = sameLogAsCaller();
    // The lambda ignores its int argument, which is passed as 0.
    co_return co_await _compute([](int) { return scanVortiaInstalledGames(); }, 0, worker);
}

QList<LocalApp> WindowsVortiaGames::_scanVortiaSkiffApps() {
    QList<LocalApp> apps;
    const win32::UniqueRegKey skiff = owned(
        WindowsAPI::getRegistryKeyHandle(WindowsAPI::HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Skiff")));
    if (!skiff.isOpen()) {
        log.w(kWindowsVortiaGamesTag, "_scanVortiaSkiffApps key not find ");
        return apps;
    }
    // Indexes 0 through 1024 inclusive, so at most 1025 sub-keys are read; the walk stops early on
    // either end code.
    for (int index = 0; index <= kMaxSkiffIndex; ++index) {
        const qint64 handle = WindowsAPI::enumSubKey(skiff.get(), index);
        log.v(kWindowsVortiaGamesTag,
              QStringLiteral("_scanVortiaSkiffApps %1 subkey: %2 ").arg(index).arg(handle));
        if (handle == kNoMoreSubKeys || handle == kEnumFailed) {
            break;
        }
        // A sub-key whose name is too long or that cannot be opened costs only itself.
        const win32::UniqueRegKey subKey = owned(handle);
        if (!subKey.isOpen()) {
            continue;
        }
        try {
            if (auto app = skiffApp(subKey.get())) {
                apps.append(std::move(*app));
            }
        } catch (const std::exception &error) {
            log.e(kWindowsVortiaGamesTag, QStringLiteral("_scanVortiaSkiffApps Error: sub-key %1: %2")
                                              .arg(index)
                                              .arg(QString::fromUtf8(error.what())));
        }
    }
    log.d(kWindowsVortiaGamesTag, QStringLiteral("_scanVortiaSkiffApps apps: %1 ").arg(apps.size()));
    return apps;
}

// Roaming list first; when it is missing, unreadable, not a list or empty, the built-in asset is
// read. For example, a roaming file with an empty data array still falls back to the asset. If
// both give nothing, the result is empty.
QList<LocalApp> WindowsVortiaGames::_scanVortiaByConfig(const QString &roamingListPath) {
    std::optional<QList<VortiaGameListItem>> items;
    if (QFileInfo::exists(roamingListPath)) {
        items = gameListItems(roamingListPath, QStringLiteral("_getVortiaConfigFromJson"));
    } else {
        log.w(kWindowsVortiaGamesTag, QStringLiteral("roaming config not exist ") + roamingListPath);
    }
    if (!items || items->isEmpty()) {
        items = gameListItems(assetFilePath(defaultGameListAsset()),
                              QStringLiteral("_getVortiaConfigFromDefaultJson"));
    }
    if (!items || items->isEmpty()) {
        return {};
    }
    return _scanVortiaConfigItems(*items);
}

QList<LocalApp> WindowsVortiaGames::_scanVortiaConfigItems(const QList<VortiaGameListItem> &items) {
    QList<LocalApp> apps;
    for (const VortiaGameListItem &item : items) {
        // One entry whose game cannot be recorded costs only that game.
        try {
            if (auto app = listApp(item)) {
                apps.append(std::move(*app));
            }
        } catch (const std::exception &error) {
            log.e(kWindowsVortiaGamesTag, QStringLiteral("_scanVortiaConfigItems Error: %1: %2")
                                              .arg(item.zarnName, QString::fromUtf8(error.what())));
        }
    }
    return apps;
}

QString WindowsVortiaGames::_getSkiffGameId(const QString &folder) {
    if (folder.isEmpty()) {
        log.w(kWindowsVortiaGamesTag, "_getSkiffGameId path: null");
        return {};
    }
    // Both separators count, so "D:\Games/Foo (123)" has the last part "Foo (123)".
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    static const QRegularExpression id(QStringLiteral("\\((.*?)\\)"));
    // The first, non-greedy parenthesised group is taken: "Foo (123)" gives "123" and "A(1)(2)"
    // gives "1". A last part without parentheses, or a path ending in a separator, gives "".
    return id.match(folder.split(separators).constLast()).captured(1);
}

QString WindowsVortiaGames::_getSkiffAppName(const QString &folder) {
    if (!QFileInfo(folder).isDir()) {
        return {};
    }
    // Hidden and system entries are included and the entries are sorted by name, so with several
    // uninstallers the alphabetically first one names the game.
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.endsWith(kUninstallerSuffix)) {
            const QString name = QString(entry).remove(kUninstallerSuffix);
            log.d(kWindowsVortiaGamesTag, QStringLiteral("_getSkiffAppName appName: %1 ").arg(name));
            return name;
        }
    }
    log.w(kWindowsVortiaGamesTag, QStringLiteral("_getSkiffAppName appName: null path=") + folder);
    return {};
}

} // namespace stelo
