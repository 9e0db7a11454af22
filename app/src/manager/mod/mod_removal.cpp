/*
 * Deletes a mod's fixed set of names from a game folder, and its version file from the install
 * folder. Each name is resolved to whatever case it has on disk, falling back to the plain joined
 * path. A missing item counts as removed. Folders go through removePathNoFollow, and files through
 * QFile after a check that no real folder stands there. The first failure stops the loop, so later
 * items stay in place.
 */
#include "manager/mod/mod_removal.h"

#include "manager/mod/mod_log_tags.h"
#include "manager/mod/mod_paths.h"
#include "manager/mod/safe_file_ops.h"
#include "utils/log/fe_log.h"
#include "utils/windows/host_path.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace stelo {
namespace {

struct ModItem {
    const char *name;
    bool isFolder;
};

// The order here is the order of deletion and of modItemNames; isFolder picks the deletion path
// for each entry.
constexpr ModItem kModItems[] = {
    {"dxgi.dll", false},
    {"dxgi.dll.bak", false},
    {"reshade-shaders", true},
    {"addon", true},
};

// A file item is deleted as a file: a folder standing in its place is an error, not removed.
bool removeFileItem(const QString &path, QString *error) {
    const QFileInfo info(path);
    // A link to a folder passes this check and is handed to QFile::remove like a file.
    if (info.isDir() && !info.isSymLink()) {
        *error = QStringLiteral("%1 is a folder").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.remove()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool removeItem(const QString &path, bool isFolder, QString *error) {
    // Treating an absent path as success lets a removal that stopped midway be run again.
    if (!pathExists(path)) {
        return true;
    }
    return isFolder ? removePathNoFollow(path, error) : removeFileItem(path, error);
}

} // namespace

QStringList modItemNames() {
    QStringList names;
    for (const ModItem &item : kModItems) {
        names.append(QLatin1String(item.name));
    }
    return names;
}

bool holdsAModItem(const QString &folder) {
    const QStringList names = modItemNames();
    // An empty folder yields false before any name is looked up.
    return !folder.isEmpty() && std::any_of(names.begin(), names.end(), [&folder](const QString &name) {
        return !windowsNameVariants(folder, name).isEmpty();
    });
}

bool removeModFile(const QString &folder) {
    if (folder.isEmpty()) {
        return true;
    }
    log.v(kModRepoTag, QStringLiteral("try to delete %1/dxgi.dll").arg(folder));
    for (const ModItem &item : kModItems) {
        QString error;
        const QString name = QLatin1String(item.name);
        // When no case variant exists, the joined path is used, and removeItem then finds it
        // absent and returns true.
        const QString path = resolveWindowsName(folder, name).value_or(folder + QLatin1Char('/') + name);
        if (!removeItem(path, item.isFolder, &error)) {
            log.w(kModRepoTag, QStringLiteral("to delete %1/dxgi.dll error").arg(folder), error);
            return false;
        }
    }
    return true;
}

bool removeModVersionFile(const QString &installPath) {
    if (installPath.isEmpty()) {
        return true;
    }
    const QString path = resolveWindowsName(installPath, kModVersionFileName)
                             .value_or(installPath + QLatin1Char('/') + kModVersionFileName);
    log.d(kModRepoTag, QStringLiteral("try to delete ") + path);
    QString error;
    if (!removeItem(path, false, &error)) {
        log.w(kModRepoTag, QStringLiteral("to delete %1 error").arg(path), error);
        return false;
    }
    return true;
}

} // namespace stelo
