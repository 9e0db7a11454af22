#include "manager/mod/mod_placement.h"

#include "manager/mod/mod_extractor.h"
#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_paths.h"
#include "manager/mod/mod_removal.h"
#include "manager/mod/safe_file_ops.h"
#include "utils/log/fe_log.h"
#include "win32/sysroot.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace stelo {
namespace {

const QString kTag = QStringLiteral("Windows3DModRepo");
const QString kModTag = QStringLiteral("Windows3DModRepo.Mod");

QString join(const QString &folder, const QString &name) {
    return folder + QLatin1Char('/') + name;
}

// The user's files in folder that placing would overwrite or the removal would delete.
QStringList displacedItems(const QString &folder, const QList<ModArchiveEntry> &entries) {
    const QStringList owned = modItemNames();
    QStringList items;
    for (const QString &name : owned) {
        if (pathExists(join(folder, name))) {
            items.append(name);
        }
    }
    for (const ModArchiveEntry &entry : entries) {
        const QString path = join(folder, entry.name);
        if (entry.isDir || owned.contains(entry.name.section(QLatin1Char('/'), 0, 0)) ||
            items.contains(entry.name) || !pathExists(path) ||
            (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) ||
            !isInsideFolder(folder, QFileInfo(path).path())) {
            continue;
        }
        items.append(entry.name);
    }
    return items;
}

// Puts the moved files of one record back. With replace, what stands at an item's place now
// (our file) is deleted first.
bool restoreItems(const QString &downloadDir, const PlacedFolder &record, bool replace) {
    const QString stash = join(downloadDir, record.stash);
    bool restored = true;
    for (const QString &item : record.items) {
        const QString from = join(stash, item);
        const QString to = join(record.folder, item);
        if (!pathExists(from)) {
            continue;
        }
        QString error;
        const bool cleared = !pathExists(to) || (replace && removePathNoFollow(to, &error));
        if (!cleared || !isInsideFolder(record.folder, QFileInfo(to).path()) || !movePath(from, to, &error)) {
            log.w(kModTag, QStringLiteral("restore %1 to %2 error").arg(from, to), error);
            restored = false;
        }
    }
    if (restored) {
        removePathNoFollow(stash, nullptr);
    }
    return restored;
}

// Moves a fresh record's items into its stash; on failure the moved ones go back.
bool moveItemsAside(const QString &downloadDir, const PlacedFolder &record) {
    const QString stash = join(downloadDir, record.stash);
    removePathNoFollow(stash, nullptr);
    for (const QString &item : record.items) {
        QString error;
        if (!movePath(join(record.folder, item), join(stash, item), &error)) {
            log.w(kModTag, QStringLiteral("move aside %1 error").arg(join(record.folder, item)), error);
            restoreItems(downloadDir, record, false);
            return false;
        }
    }
    return true;
}

// Records and moves aside the user's files of every folder not placed yet; returns the folders
// that cannot be placed safely.
QSet<QString> prepareFolders(const ModPlacementJob &job, const QList<ModArchiveEntry> &entries) {
    QSet<QString> failed;
    std::optional<ModJournal> journal = loadModJournal(job.downloadDir);
    QStringList fresh;
    for (const PlacementTarget &target : job.targets) {
        if (target.folder.isEmpty() || !QFileInfo(target.folder).isDir() || fresh.contains(target.folder)) {
            continue;
        }
        if (!journal) {
            failed.insert(target.folder);
        } else if (journal->find(target.folder) == nullptr) {
            journal->folders.append({PlacedFolder::State::displacing, target.folder, target.installPath,
                                     target.exeName, journal->freeStash(),
                                     displacedItems(target.folder, entries)});
            fresh.append(target.folder);
        }
    }
    if (fresh.isEmpty()) {
        return failed;
    }
    if (!QDir().mkpath(job.downloadDir) || !saveModJournal(job.downloadDir, *journal)) {
        return failed.unite(QSet<QString>(fresh.begin(), fresh.end()));
    }
    for (const QString &folder : fresh) {
        PlacedFolder *record = journal->find(folder);
        if (moveItemsAside(job.downloadDir, *record)) {
            record->state = PlacedFolder::State::placed;
        } else {
            failed.insert(folder);
            journal->folders.removeIf([&folder](const PlacedFolder &each) { return each.folder == folder; });
        }
    }
    if (!saveModJournal(job.downloadDir, *journal)) {
        for (const QString &folder : fresh) {
            if (const PlacedFolder *record = journal->find(folder)) {
                restoreItems(job.downloadDir, *record, false);
            }
            failed.insert(folder);
        }
    }
    return failed;
}

// Ends one record: takes our files out (unless they were never placed) and puts the user's back.
bool settleRecord(const QString &downloadDir, const PlacedFolder &record) {
    if (record.state == PlacedFolder::State::displacing) {
        return restoreItems(downloadDir, record, false);
    }
    return removeModFile(record.folder) && removeModVersionFile(record.installPath) &&
           restoreItems(downloadDir, record, true);
}

bool dropRecord(const QString &downloadDir, ModJournal &journal, const QString &folder) {
    journal.folders.removeIf([&folder](const PlacedFolder &each) { return each.folder == folder; });
    return saveModJournal(downloadDir, journal);
}

} // namespace

QStringList placeModFiles(const ModPlacementJob &job) {
    QStringList folders;
    for (const PlacementTarget &target : job.targets) {
        folders.append(target.folder);
    }
    log.v(kTag, QStringLiteral("_copyModFilesForMod modId: %1, destPaths %2")
                    .arg(job.gameId, folders.join(QLatin1Char(','))));
    QSet<QString> failed;
    QStringList toExtract = folders;
    const ModArchiveListing listing = listModArchive(job.archive);
    if (listing.readable && listing.safe) {
        failed = prepareFolders(job, listing.entries);
        toExtract.removeIf([&failed](const QString &folder) { return failed.contains(folder); });
    }
    failed.unite(extractModFilesIsolate(job.archive, toExtract));
    QStringList result;
    for (const QString &folder : folders) {
        if (failed.contains(folder) && !result.contains(folder)) {
            result.append(folder);
        }
    }
    if (result.isEmpty()) {
        log.d(kTag, QStringLiteral("_extractModFilesIsolate modId: %1, all success").arg(job.gameId));
    } else {
        log.w(kTag, QStringLiteral("_extractModFilesIsolate modId: %1, failedPathList %2")
                        .arg(job.gameId, result.join(QStringLiteral(", "))));
    }
    return result;
}

QSet<QString> generatorModTagFile(const QStringList &installPaths, const QString &versionText) {
    log.d(kTag, QStringLiteral("generatorModVersion %1, destPaths [%2]")
                    .arg(versionText, installPaths.join(QStringLiteral(", "))));
    QSet<QString> failed;
    for (const QString &path : installPaths) {
        const QString file = join(path, kModVersionFileName);
        log.v(kTag, QStringLiteral("_generatorModTagFile to ") + file);
        QSaveFile out(file);
        if (!QFileInfo(path).isDir() || !out.open(QIODevice::WriteOnly) ||
            out.write(modVersionFileContent(versionText)) < 0 || !out.commit()) {
            log.w(kTag, QStringLiteral("_generatorModTagFile to %1 error").arg(path), out.errorString());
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
    const PlacedFolder *record = folder.isEmpty() ? nullptr : journal->find(folder);
    if (record == nullptr) {
        return removeModVersionFile(installPath);
    }
    if (!settleRecord(downloadDir, *record) || !removeModVersionFile(installPath)) {
        return false;
    }
    return dropRecord(downloadDir, *journal, folder);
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
            log.d(kModTag, QStringLiteral("clean up placed mod files in ") + record.folder);
            if (settleRecord(downloadDir, record) && dropRecord(downloadDir, *journal, record.folder)) {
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
