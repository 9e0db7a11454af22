#pragma once

// Paths reach the Windows calls either as Windows paths or as host paths the application made
// itself in its own folders (which are in the prefix); both end up as a host path here.

#include "utils/file/resolve_inside.h"
#include "win32/paths.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace stelo {

// The host path of path, "" when it names no place in the prefix.
inline QString hostPath(const QString &path) {
    return QString::fromStdString(win32::toHostPathKeepingPrefix(path.toStdString()));
}

// The rest of a path that resolveInside gave below folder, relative to folder.
inline QString belowFolder(const QString &folder, const QString &inside) {
    return inside.mid(folder.endsWith(QLatin1Char('/')) ? folder.size() : folder.size() + 1);
}

// A relative Windows name (from the mod list or an archive entry) below a host folder (a game,
// mod or configuration folder), resolved against what is on disk as Windows would resolve it:
// each existing component in its case on disk. Nothing when the name could leave the folder
// (see resolveInside); the folder itself for an empty name.
inline std::optional<QString> resolveWindowsName(const QString &folder, const QString &name) {
    const std::optional<QString> inside = resolveInside(folder, name);
    if (!inside || *inside == folder) {
        return inside;
    }
    return QString::fromStdString(
        win32::matchBelow(folder.toStdString(), belowFolder(folder, *inside).toStdString()));
}

// Every existing entry below a host folder that a relative Windows name matches when case is
// ignored, each by its name relative to the folder; empty when the name could leave the folder.
inline QStringList windowsNameVariants(const QString &folder, const QString &name) {
    const std::optional<QString> inside = resolveInside(folder, name);
    if (!inside || *inside == folder) {
        return {};
    }
    QStringList variants;
    for (const std::string &path :
         win32::matchAllBelow(folder.toStdString(), belowFolder(folder, *inside).toStdString())) {
        variants.append(belowFolder(folder, QString::fromStdString(path)));
    }
    return variants;
}

} // namespace stelo
