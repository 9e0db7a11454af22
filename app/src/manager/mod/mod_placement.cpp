#include "manager/mod/mod_placement.h"

#include "manager/mod/mod_extractor.h"
#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_log_tags.h"
#include "manager/mod/mod_paths.h"
#include "manager/mod/mod_removal.h"
#include "manager/mod/safe_file_ops.h"
#include "utils/log/fe_log.h"
#include "utils/windows/host_path.h"
#include "win32/sysroot.h"

#include <QDir>
#include <QFileInfo>

namespace stelo {
namespace {

QString join(const QString &folder, const QString &name) {
    return folder + QLatin1Char('/') + name;
}

// name below folder with each existing component in its case on disk, or nothing when nothing
// stands there.
std::optional<QString> presentName(const QString &folder, const QString &name) {
    const std::optional<QString> path = resolveWindowsName(folder, name);
    if (!path || !pathExists(*path)) {
        return std::nullopt;
    }
    return QDir(folder).relativeFilePath(*path);
}

// The user's files in folder that placing would overwrite or the removal would delete, by their
// names on disk; names are compared as Windows compares them.
QStringList displacedItems(const QString &folder, const QList<ModArchiveEntry> &entries) {
    const QStringList owned = modItemNames();
    QStringList items;
    const auto add = [&items](const std::optional<QString> &name) {
        if (name && !items.contains(*name, Qt::CaseInsensitive)) {
            items.append(*name);
        }
    };
    for (const QString &name : owned) {
        add(presentName(folder, name));
    }
    for (const ModArchiveEntry &entry : entries) {
        if (entry.isDir || owned.contains(entry.name.section(QLatin1Char('/'), 0, 0), Qt::CaseInsensitive)) {
            continue;
        }
        const std::optional<QString> name = presentName(folder, entry.name);
        const QFileInfo info(name ? join(folder, *name) : QString());
        if (name && !(info.isDir() && !info.isSymLink()) && isInsideFolder(folder, info.path())) {
            add(name);
        }
    }
    return items;
}

// Puts one item back. The journal says which copy is whole: a stashed item's copy in the stash,
// any other item's in the game folder when something stands there. Whatever stands in the folder
// in place of a stashed item (our file, a part of a copy) is deleted first, after checking that
// deleting it stays inside the folder.
bool restoreItem(const QString &downloadDir, ModJournal &journal, PlacedFolder &record, const QString &item) {
    const QString from = join(join(downloadDir, record.stash), item);
    const QString to = join(record.folder, item);
    const QString standing = resolveWindowsName(record.folder, item).value_or(to);
    QString error;
    if (!isInsideFolder(record.folder, QFileInfo(to).path()) ||
        !isInsideFolder(record.folder, QFileInfo(standing).path())) {
        log.w(kModFilesTag, QStringLiteral("restore %1 to %2 error").arg(from, to),
              QStringLiteral("it leads out of the folder"));
        return false;
    }
    if (!pathExists(from)) {
        return true;
    }
    if (!record.stashed.contains(item) && pathExists(standing)) {
        // The copy in the stash may be a part: the user's item never left the folder.
        removePathNoFollow(from, nullptr);
        return true;
    }
    if (pathExists(standing) && !removePathNoFollow(standing, &error)) {
        log.w(kModFilesTag, QStringLiteral("restore %1 to %2 error").arg(from, to), error);
        return false;
    }
    const bool moved = movePath(from, to, &error, [&] {
        record.stashed.removeOne(item);
        if (saveModJournal(downloadDir, journal)) {
            return true;
        }
        record.stashed.append(item);
        return false;
    });
    if (!moved) {
        log.w(kModFilesTag, QStringLiteral("restore %1 to %2 error").arg(from, to), error);
    }
    return moved;
}

// Puts the moved files of a folder's record back; the stash goes once all are back.
bool restoreItems(const QString &downloadDir, ModJournal &journal, const QString &folder) {
    PlacedFolder *record = journal.find(folder);
    bool restored = true;
    for (const QString &item : QStringList(record->items)) {
        restored = restoreItem(downloadDir, journal, *record, item) && restored;
    }
    if (restored) {
        removePathNoFollow(join(downloadDir, record->stash), nullptr);
    }
    return restored;
}

// Moves a fresh record's items into its stash, recording each whole copy before its original
// goes.
bool moveItemsAside(const QString &downloadDir, ModJournal &journal, const QString &folder) {
    PlacedFolder *record = journal.find(folder);
    const QString stash = join(downloadDir, record->stash);
    removePathNoFollow(stash, nullptr);
    for (const QString &item : QStringList(record->items)) {
        QString error;
        const bool moved = movePath(join(record->folder, item), join(stash, item), &error, [&] {
            record->stashed.append(item);
            if (saveModJournal(downloadDir, journal)) {
                return true;
            }
            record->stashed.removeOne(item);
            return false;
        });
        if (!moved) {
            log.w(kModFilesTag, QStringLiteral("move aside %1 error").arg(join(record->folder, item)), error);
            return false;
        }
    }
    return true;
}

bool dropRecord(const QString &downloadDir, ModJournal &journal, const QString &folder) {
    journal.folders.removeIf([&folder](const PlacedFolder &each) {
        return each.folder.compare(folder, Qt::CaseInsensitive) == 0;
    });
    return saveModJournal(downloadDir, journal);
}

// Ends a folder's record: takes our files out (unless they are out already) and puts the user's
// back; the record goes when all is done.
bool settleRecord(const QString &downloadDir, ModJournal &journal, const QString &folder) {
    PlacedFolder *record = journal.find(folder);
    if (record->state == PlacedFolder::State::placed) {
        if (!removeModFile(record->folder) || !removeModVersionFile(record->installPath)) {
            return false;
        }
        record->state = PlacedFolder::State::restoring;
        if (!saveModJournal(downloadDir, journal)) {
            return false;
        }
    }
    return restoreItems(downloadDir, journal, folder) && dropRecord(downloadDir, journal, folder);
}

// Records and moves aside the user's files of every folder not placed yet, leaving out the
// refused ones; a record left half way by a crash is settled first. Returns the folders that
// cannot be placed safely.
QSet<QString> prepareFolders(const ModPlacementJob &job, const QList<ModArchiveEntry> &entries,
                             const QSet<QString> &refused) {
    QSet<QString> failed;
    std::optional<ModJournal> journal = loadModJournal(job.downloadDir);
    QStringList fresh;
    for (const PlacementTarget &target : job.targets) {
        const QString &folder = target.folder;
        if (folder.isEmpty() || refused.contains(folder) || !QFileInfo(folder).isDir() ||
            fresh.contains(folder, Qt::CaseInsensitive)) {
            continue;
        }
        const PlacedFolder *record = journal ? journal->find(folder) : nullptr;
        if (!journal || (record != nullptr && record->state != PlacedFolder::State::placed &&
                         !settleRecord(job.downloadDir, *journal, folder))) {
            failed.insert(folder);
            continue;
        }
        if (journal->find(folder) == nullptr) {
            journal->folders.append({PlacedFolder::State::displacing,
                                     folder,
                                     target.installPath,
                                     target.exeName,
                                     journal->freeStash(),
                                     displacedItems(folder, entries),
                                     {}});
            fresh.append(folder);
        }
    }
    if (fresh.isEmpty()) {
        return failed;
    }
    if (!QDir().mkpath(job.downloadDir) || !saveModJournal(job.downloadDir, *journal)) {
        return failed.unite(QSet<QString>(fresh.begin(), fresh.end()));
    }
    for (const QString &folder : fresh) {
        if (moveItemsAside(job.downloadDir, *journal, folder)) {
            journal->find(folder)->state = PlacedFolder::State::placed;
            if (saveModJournal(job.downloadDir, *journal)) {
                continue;
            }
            journal->find(folder)->state = PlacedFolder::State::displacing;
        }
        settleRecord(job.downloadDir, *journal, folder);
        failed.insert(folder);
    }
    return failed;
}

// Takes a failed folder back to how the user left it: the extraction already removed what it
// wrote there; our earlier files go and the user's come back.
void settleFailedFolder(const QString &downloadDir, const QString &folder) {
    std::optional<ModJournal> journal = loadModJournal(downloadDir);
    if (journal && journal->find(folder) != nullptr && !settleRecord(downloadDir, *journal, folder)) {
        log.w(kModFilesTag, QStringLiteral("settle failed placing in %1 error").arg(folder));
    }
}

} // namespace

QStringList placeModFiles(const ModPlacementJob &job) {
    QStringList folders;
    for (const PlacementTarget &target : job.targets) {
        folders.append(target.folder);
    }
    log.v(kModRepoTag, QStringLiteral("_copyModFilesForMod modId: %1, destPaths %2")
                           .arg(job.gameId, folders.join(QLatin1Char(','))));
    QSet<QString> failed;
    QStringList toExtract = folders;
    const ModArchiveListing listing = listModArchive(job.archive);
    if (listing.readable && listing.safe) {
        for (const QString &folder : folders) {
            if (!folder.isEmpty() && QFileInfo(folder).isDir() &&
                !entriesStayInside(folder, listing.entries)) {
                failed.insert(folder);
            }
        }
        failed.unite(prepareFolders(job, listing.entries, failed));
        toExtract.removeIf([&failed](const QString &folder) { return failed.contains(folder); });
    }
    const QSet<QString> extractFailed = extractModFilesIsolate(job.archive, toExtract);
    for (const QString &folder : extractFailed) {
        settleFailedFolder(job.downloadDir, folder);
    }
    failed.unite(extractFailed);
    QStringList result;
    for (const QString &folder : folders) {
        if (failed.contains(folder) && !result.contains(folder)) {
            result.append(folder);
        }
    }
    if (result.isEmpty()) {
        log.d(kModRepoTag, QStringLiteral("_extractModFilesIsolate modId: %1, all success").arg(job.gameId));
    } else {
        log.w(kModRepoTag, QStringLiteral("_extractModFilesIsolate modId: %1, failedPathList %2")
                               .arg(job.gameId, result.join(QStringLiteral(", "))));
    }
    return result;
}

QSet<QString> generatorModTagFile(const QStringList &installPaths, const QString &versionText) {
    log.d(kModRepoTag, QStringLiteral("generatorModVersion %1, destPaths [%2]")
                           .arg(versionText, installPaths.join(QStringLiteral(", "))));
    QSet<QString> failed;
    for (const QString &path : installPaths) {
        const QString file =
            resolveWindowsName(path, kModVersionFileName).value_or(join(path, kModVersionFileName));
        log.v(kModRepoTag, QStringLiteral("_generatorModTagFile to ") + file);
        QString error;
        if (!QFileInfo(path).isDir() || !writeFileBeside(file, modVersionFileContent(versionText), &error)) {
            log.w(kModRepoTag, QStringLiteral("_generatorModTagFile to %1 error").arg(path), error);
            failed.insert(path);
        }
    }
    return failed;
}

bool removePlacedModFiles(const QString &downloadDir, const QString &folder, const QString &installPath) {
    std::optional<ModJournal> journal = loadModJournal(downloadDir);
    if (!journal) {
        return false;
    }
    if (folder.isEmpty() || journal->find(folder) == nullptr) {
        return removeModVersionFile(installPath);
    }
    return settleRecord(downloadDir, *journal, folder) && removeModVersionFile(installPath);
}

int cleanupStalePlacements(const QString &ownDataDir, const std::function<bool(const QString &)> &isRunning) {
    int cleaned = 0;
    const QStringList names =
        QDir(ownDataDir).entryList({QStringLiteral("mod_*")}, QDir::Dirs | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString downloadDir = join(ownDataDir, name);
        std::optional<ModJournal> journal = loadModJournal(downloadDir);
        if (!journal) {
            continue;
        }
        const QList<PlacedFolder> records = journal->folders;
        for (const PlacedFolder &record : records) {
            if (record.state == PlacedFolder::State::placed && isRunning(record.exeName)) {
                continue;
            }
            log.d(kModFilesTag, QStringLiteral("clean up placed mod files in ") + record.folder);
            if (settleRecord(downloadDir, *journal, record.folder)) {
                ++cleaned;
            }
        }
    }
    return cleaned;
}

bool isProgramRunning(const QString &exeName) {
    if (exeName.isEmpty()) {
        return false;
    }
    const QString withExe = exeName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)
                                ? exeName
                                : exeName + QStringLiteral(".exe");
    const QDir proc(QString::fromStdString(win32::sysrootPath("/proc").string()));
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        pid.toInt(&numeric);
        const std::optional<std::string> cmdline =
            numeric ? win32::readSysrootFile("/proc/" + pid.toStdString() + "/cmdline", 4096) : std::nullopt;
        if (!cmdline) {
            continue;
        }
        QString program = QString::fromStdString(std::string(cmdline->c_str()));
        program = program.mid(
            std::max(program.lastIndexOf(QLatin1Char('/')), program.lastIndexOf(QLatin1Char('\\'))) + 1);
        if (program.compare(exeName, Qt::CaseInsensitive) == 0 ||
            program.compare(withExe, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace stelo
