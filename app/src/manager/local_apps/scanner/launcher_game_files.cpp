/*
 * Helpers the Epic Games and Vortia scanners share: host paths from launcher paths, the
 * executable's name, the launch address and the icon file.
 */
#include "manager/local_apps/scanner/launcher_game_files.h"

#include "utils/file/safe_file_name.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_utils.h"
#include "win32/paths.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace stelo {

QString launcherHostPath(const QString &windowsPath) {
    if (!WindowsUtils::isValidWindowsDriver(windowsPath)) {
        return {};
    }
    return QString::fromStdString(win32::toHostPath(windowsPath.toStdString()));
}

QString exeBaseName(const QString &path) {
    // Backslash, slash and quote end a name, so "C:\Games\bin\game.exe" gives "game.exe".
    static const QRegularExpression exe(QStringLiteral("[^\\\\/\"]+\\.exe"));
    return exe.match(path).captured(0);
}

QString launchAddress(const QString &addressTemplate, const QString &id) {
    QString address = addressTemplate;
    const qsizetype at = address.indexOf(QLatin1String("%1"));
    if (at >= 0) {
        address.replace(at, 2, id);
    }
    return address;
}

std::optional<LauncherIcon> writeLauncherIcon(const QString &subFolder, const QString &name,
                                              const QString &fallback, const QString &exePath,
                                              QString *error) {
    const auto [bytes, smallIcon] = WindowsAPI::analyseExeIconWithIconType(exePath);
    const QString path = WindowsUtils::getOwnDataDir(subFolder) + QLatin1Char('/') +
                         safeFileName(name, fallback) + QStringLiteral(".ico");
    // QSaveFile replaces the target only when commit() succeeds after every byte is written, so a
    // failed write leaves an earlier icon in place; error must not be null.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return LauncherIcon{path, smallIcon};
}

} // namespace stelo
