/*
 * Finds and removes what updates leave behind in the own "ota" folder. Installer copy folders are
 * matched by their "<module>-XXXXXX" name, checked all at once with win32::foldersInUse, and
 * removed only when reported unused. Earlier downloads in the "ota" folder are matched against
 * offered file names and against ".part.json" files of the download's own form, then removed one
 * by one. The public entry points run this work through _compute on the "otaChecker" worker, so
 * the blocking disk and process queries stay off the caller's thread.
 */
#include "manager/ota/ota_leftovers.h"

#include "manager/ota/ota_file_check.h"
#include "manager/ota/ota_item.h"
#include "manager/ota/ota_log_tag.h"
#include "utils/async/compute.h"
#include "utils/async/run_detached.h"
#include "utils/download/plain_file_name.h"
#include "utils/log/fe_log.h"
#include "utils/sp/sp_util.h"
#include "utils/struct/module_type.h"
#include "utils/windows/windows_utils.h"
#include "win32/folder_use.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <vector>

namespace stelo {
namespace {

// The names an earlier version gave a download's kept part and its address beside it.
const QString kPartSuffix = QStringLiteral(".part");
const QString kPartMetaSuffix = QStringLiteral(".part.json");
// The meta file is a few hundred bytes; more is not ours.
constexpr qint64 kPartMetaReadLimit = 64 * 1024;

// "<module>-XXXXXX", the name an install gives its copy's folder.
bool isCopyFolderName(const QString &name, const QString &module) {
    // The split is at the last dash, so an owner name with dashes still parses: for "a-b-x1y2z3"
    // the owner is "a-b". The suffix must be exactly six characters; which characters they are is
    // not checked.
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    if (dash < 0 || name.size() - dash - 1 != 6) {
        return false;
    }
    const QString owner = name.left(dash);
    if (!module.isEmpty()) {
        return owner == module;
    }
    // With no module named, the owner must still be a known module's name, so a folder anyone else
    // put there stays.
    for (ModuleType type : allModuleTypes()) {
        if (owner == moduleTypeName(type)) {
            return true;
        }
    }
    return false;
}

bool removeCopyFolder(const QString &folder) {
    if (!QDir(folder).removeRecursively()) {
        log.w(kSteloOtaTag, QStringLiteral("cannot remove the installer copy ") + folder);
        return false;
    }
    log.d(kSteloOtaTag, QStringLiteral("removed the installer copy ") + folder);
    return true;
}

QString keptReason(win32::FolderUse use) {
    return use == win32::FolderUse::inUse ? QStringLiteral("a running process uses it")
                                          : QStringLiteral("the running processes could not all be read");
}

// A ".part.json" of the download's own form: an object with the address and the validator.
bool isPartialMeta(const QString &path) {
    QFile file(path);
    // A file that cannot be opened is not recognised and therefore stays.
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // A larger file is cut off at the limit, becomes invalid JSON, gives an empty object and so
    // fails both checks.
    const QJsonObject meta = QJsonDocument::fromJson(file.read(kPartMetaReadLimit)).object();
    return meta.value(QStringLiteral("url")).isString() && meta.value(QStringLiteral("validator")).isString();
}

// The files in the "ota" folder itself by a name an earlier version wrote there.
QStringList earlierDownloads(const QDir &ota, const QStringList &offeredNames) {
    // Only files are listed, with symlinks left out, so folders (the installers folder among them)
    // never come up; hidden files do.
    const QStringList files = ota.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    QSet<QString> written;
    for (const QString &name : offeredNames) {
        written << name << name + kPartSuffix << name + kPartMetaSuffix;
    }
    for (const QString &name : files) {
        if (name.endsWith(kPartMetaSuffix) && isPartialMeta(ota.filePath(name))) {
            // Chopping the length difference (".json", 5 characters) turns "a.part.json" into
            // "a.part", so the partial data goes too, but not a finished "a".
            written << name << name.chopped(kPartMetaSuffix.size() - kPartSuffix.size());
        }
    }
    QStringList found;
    // Walking the real listing keeps its name order and drops names that were never on disk.
    for (const QString &name : files) {
        if (written.contains(name)) {
            found << name;
        }
    }
    return found;
}

void removeEarlierDownloads(const QString &otaDir, const QStringList &offeredNames) {
    const QDir ota(otaDir);
    for (const QString &name : earlierDownloads(ota, offeredNames)) {
        // A failure is only logged; the remaining files are still tried.
        if (QFile::remove(ota.filePath(name))) {
            log.d(kSteloOtaTag, QStringLiteral("removed %1, a download of an earlier version").arg(name));
        } else {
            log.w(
                kSteloOtaTag,
                QStringLiteral("cannot remove %1, a download of an earlier version").arg(ota.filePath(name)));
        }
    }
}

struct LeftoverSweep {
    QString otaDir;
    QString installersDir;
    QStringList offeredNames;
};

} // namespace

QString installerCopiesDir() {
    return WindowsUtils::getOwnDataDir(kOtaFolder + QStringLiteral("/installers"));
}

QStringList storedOfferFileNames(SpUtil &store) {
    QStringList names;
    for (ModuleType type : allModuleTypes()) {
        const QString stored = store.getString(OtaItem::storeKey(type), QString());
        // A missing or unreadable entry yields an empty object and an empty name. Only plain names
        // pass, so no path outside the "ota" folder can come from the store; a name shared by two
        // modules is listed once.
        const QJsonObject offer =
            QJsonDocument::fromJson(stored.toUtf8()).object().value(QStringLiteral("otaInfo")).toObject();
        const QString name = offer.value(QStringLiteral("file_name")).toString();
        if (isPlainFileName(name) && !names.contains(name)) {
            names << name;
        }
    }
    return names;
}

void sweepInstallerCopies(const QString &installersDir, const QString &module) {
    const QDir installers(installersDir);
    QStringList folders;
    std::vector<std::filesystem::path> paths;
    // Folders and paths are filled in step, because use[i] below is read as the state of
    // folders[i].
    for (const QString &name : installers.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (isCopyFolderName(name, module)) {
            folders << installers.filePath(name);
            paths.emplace_back(QFile::encodeName(folders.back()).toStdString());
        }
    }
    // Nothing matched, so the process query is skipped.
    if (folders.isEmpty()) {
        return;
    }
    const std::vector<win32::FolderUse> use = win32::foldersInUse(paths);
    for (qsizetype i = 0; i < folders.size(); ++i) {
        // Both inUse and an unreadable process list keep the folder for a later sweep.
        if (use[i] == win32::FolderUse::unused) {
            removeCopyFolder(folders[i]);
        } else {
            log.d(kSteloOtaTag,
                  QStringLiteral("kept the installer copy %1: %2").arg(folders[i], keptReason(use[i])));
        }
    }
}

QCoro::Task<> sweepOtaLeftovers(QStringList offeredNames) {
    LeftoverSweep sweep{WindowsUtils::getOwnDataDir(kOtaFolder), installerCopiesDir(),
                        std::move(offeredNames)};
    // The copies are swept before the earlier downloads. The paths are gathered on the calling
    // thread and moved into the job for the worker.
    co_await _compute(
        [](const LeftoverSweep &job) {
            sweepInstallerCopies(job.installersDir, QString());
            removeEarlierDownloads(job.otaDir, job.offeredNames);
        },
        std::move(sweep), kOtaCheckWorker);
}

void removeInstallerCopy(const QString &copy) {
    // Removes the copy's parent folder, which is the whole copy folder, without checking whether
    // it is in use. The removal is not waited for.
    runDetached(_compute(&removeCopyFolder, QFileInfo(copy).absolutePath(), kOtaCheckWorker), kSteloOtaTag);
}

QCoro::Task<bool> removeInstallerCopyIfUnused(QString copy) {
    co_return co_await _compute(
        [](const QString &folder) {
            // A single path is queried. Only an unused folder is removed, and true also needs the
            // removal to succeed; inUse or an unreadable process list gives false and the folder
            // stays.
            const win32::FolderUse use =
                win32::foldersInUse({std::filesystem::path(QFile::encodeName(folder).toStdString())}).front();
            return use == win32::FolderUse::unused && removeCopyFolder(folder);
        },
        QFileInfo(copy).absolutePath(), kOtaCheckWorker);
}

} // namespace stelo
