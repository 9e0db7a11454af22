#include "manager/mod/mod_placement.h"

#include "manager/mod/mod_extractor.h"
#include "manager/mod/mod_files_lock.h"
#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_log_tags.h"
#include "manager/mod/mod_paths.h"
#include "manager/mod/mod_removal.h"
#include "manager/mod/mod_settle.h"
#include "manager/mod/safe_file_ops.h"
#include "manager/mod/state/mod_enums.h"
#include "utils/file/file_identity.h"
#include "utils/log/fe_log.h"
#include "utils/windows/host_path.h"
#include "utils/windows/windows_name_index.h"
#include "win32/folder_use.h"
#include "win32/prefix.h"
#include "win32/registry.h"
#include "win32/sysroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace stelo {
namespace {

QString join(const QString &folder, const QString &name) {
    return folder + QLatin1Char('/') + name;
}

// Whether a process's program (argv[0]: a Windows path, a host path or a bare name) is named
// exeName.
bool isNamedProgram(const QString &program, const QString &exeName) {
    const QString name = program.mid(
        std::max(program.lastIndexOf(QLatin1Char('/')), program.lastIndexOf(QLatin1Char('\\'))) + 1);
    const QString withExe = exeName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)
                                ? exeName
                                : exeName + QStringLiteral(".exe");
    return !exeName.isEmpty() && (name.compare(exeName, Qt::CaseInsensitive) == 0 ||
                                  name.compare(withExe, Qt::CaseInsensitive) == 0);
}

// Whether a process of any prefix works in one of folders: its program, working folder or a file
// it holds lies there. Wine links every prefix's Documents to the user's own, so an instance in
// another prefix shares our records, and its game is ours to leave alone.
bool processWorksIn(const win32::ProcessTable &processes, const QStringList &folders) {
    std::vector<std::filesystem::path> wanted;
    for (const QString &folder : folders) {
        if (!folder.isEmpty()) {
            wanted.emplace_back(QFile::encodeName(folder).toStdString());
        }
    }
    if (wanted.empty()) {
        return false;
    }
    const std::vector<win32::FolderUse> use = win32::foldersInUse(processes, wanted);
    return std::find(use.begin(), use.end(), win32::FolderUse::inUse) != use.end();
}

// The user's files in folder that placing would overwrite or the removal would delete, by their
// names on disk; every case twin of a name is one of them, as Windows takes twins for one name.
QStringList displacedItems(WindowsNameIndex &names, const QString &folder,
                           const QList<ModArchiveEntry> &entries) {
    const QStringList owned = modItemNames();
    QStringList items;
    QSet<QString> added;
    const auto add = [&items, &added](const QString &name) {
        if (!added.contains(name)) {
            added.insert(name);
            items.append(name);
        }
    };
    for (const QString &name : owned) {
        for (const QString &variant : names.variants(name)) {
            add(variant);
        }
    }
    for (const ModArchiveEntry &entry : entries) {
        if (entry.isDir || owned.contains(entry.name.section(QLatin1Char('/'), 0, 0), Qt::CaseInsensitive)) {
            continue;
        }
        for (const QString &variant : names.variants(entry.name)) {
            const QFileInfo info(join(folder, variant));
            if (!(info.isDir() && !info.isSymLink()) && isInsideFolder(folder, info.path())) {
                add(variant);
            }
        }
    }
    return items;
}

// The entries that do not go through an item moved aside: a user's link standing at a mod name
// leaves the folder before anything is written below that name.
QList<ModArchiveEntry> entriesOutsideItems(const QList<ModArchiveEntry> &entries, const ItemNames &items) {
    QList<ModArchiveEntry> outside;
    for (const ModArchiveEntry &entry : entries) {
        if (!items.holdsAtOrAbove(entry.name)) {
            outside.append(entry);
        }
    }
    return outside;
}

// The archive's folders that placing creates: those not in the folder yet, and those below an
// item moved aside.
QStringList createdDirs(WindowsNameIndex &names, const QList<ModArchiveEntry> &entries,
                        const ItemNames &items) {
    QStringList dirs;
    QSet<QString> seen;
    for (const ModArchiveEntry &entry : entries) {
        QString dir = entry.isDir
                          ? entry.name
                          : entry.name.left(std::max<qsizetype>(entry.name.lastIndexOf(QLatin1Char('/')), 0));
        for (; !dir.isEmpty(); dir.truncate(std::max<qsizetype>(dir.lastIndexOf(QLatin1Char('/')), 0))) {
            const QString key = dir.toCaseFolded();
            if (seen.contains(key)) {
                continue;
            }
            seen.insert(key);
            if (items.holdsAtOrAbove(dir) || names.variants(dir).isEmpty()) {
                dirs.append(dir);
            }
        }
    }
    return dirs;
}

// Moves a batch of a fresh record's items into its stash, then records their whole copies with one
// write before any original goes. A crash before the write leaves each item whole in the folder or,
// renamed, in the stash with nothing at its name, which the settle tells apart.
bool moveBatchAside(const QString &downloadDir, ModJournal &journal, PlacedFolder &record,
                    const QStringList &batch) {
    const QString stash = join(downloadDir, record.stash);
    std::vector<StagedMove> moves;
    QString error;
    const auto takeBack = [&moves] {
        for (const StagedMove &move : moves) {
            move.takeBack();
        }
    };
    for (const QString &item : batch) {
        std::optional<StagedMove> move =
            StagedMove::start(join(record.folder, item), join(stash, item), &error);
        if (!move) {
            log.w(kModFilesTag, QStringLiteral("move aside %1 error").arg(join(record.folder, item)), error);
            takeBack();
            return false;
        }
        moves.push_back(*move);
    }
    record.stashed.append(batch);
    if (!saveModJournal(downloadDir, journal)) {
        record.stashed.resize(record.stashed.size() - batch.size());
        takeBack();
        return false;
    }
    for (const StagedMove &move : moves) {
        if (!move.finish(&error)) {
            log.w(kModFilesTag, QStringLiteral("move aside %1 error").arg(move.from()), error);
            return false;
        }
    }
    return true;
}

// Moves a fresh record's items into its stash, recording each whole copy before its original
// goes.
bool moveItemsAside(const QString &downloadDir, ModJournal &journal, const QString &folder) {
    PlacedFolder *record = journal.find(folder);
    const QStringList items = record->items;
    const qsizetype batch = modJournalBatch(items.size());
    for (qsizetype first = 0; first < items.size(); first += batch) {
        if (!moveBatchAside(downloadDir, journal, *record, items.mid(first, batch))) {
            return false;
        }
    }
    return true;
}

// The other game's download folder whose journal holds folder, "" when none does. Every game's
// download folder lies in the same own data folder; two games may name one folder differently.
// A folder that is not on disk is held by none, also when another game's record names a folder
// gone as well.
QString heldByOtherGame(const QString &downloadDir, const QString &folder) {
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty()) {
        return {};
    }
    const QFileInfo own(QDir::cleanPath(downloadDir));
    const QDir ownData = own.absoluteDir();
    for (const QString &name : ownData.entryList({QStringLiteral("mod_*")}, QDir::Dirs | QDir::NoSymLinks)) {
        const QString other = ownData.filePath(name);
        const std::optional<ModJournal> journal =
            name == own.fileName() ? std::nullopt : loadModJournal(other);
        if (!journal) {
            continue;
        }
        for (const PlacedFolder &record : journal->folders) {
            if (QFileInfo(record.folder).canonicalFilePath().compare(real, Qt::CaseInsensitive) == 0) {
                return other;
            }
        }
    }
    return {};
}

// What the archive places (when given and readable) and what the game's records say they placed,
// each name and hash once.
QList<PlacedFile> knownModFiles(const ModJournal &journal, const QList<PlacedFile> &archive) {
    QList<PlacedFile> known;
    QSet<QString> seen;
    const auto add = [&known, &seen](const QList<PlacedFile> &files) {
        for (const PlacedFile &file : files) {
            if (!seen.contains(file.name + QLatin1Char('\n') + file.sha256)) {
                seen.insert(file.name + QLatin1Char('\n') + file.sha256);
                known.append(file);
            }
        }
    };
    add(archive);
    for (const PlacedFolder &record : journal.folders) {
        add(record.placedFiles);
    }
    return known;
}

// A placement may go into a folder that no other game's placement holds, once this game's
// earlier record of it is settled (our files out, the user's back).
bool mayPlaceInto(const QString &downloadDir, ModJournal &journal, const QString &folder) {
    const QString holder = heldByOtherGame(downloadDir, folder);
    if (!holder.isEmpty()) {
        log.w(kModFilesTag,
              QStringLiteral("placing in %1 refused, the mod files of %2 are in it").arg(folder, holder));
        return false;
    }
    if (journal.find(folder) != nullptr && !settleRecord(downloadDir, journal, folder)) {
        log.w(kModFilesTag, QStringLiteral("settle earlier placing in %1 error").arg(folder));
        return false;
    }
    return true;
}

PlacedFolder freshRecord(const QString &gameId, const PlacementTarget &target, const QString &stash,
                         const QStringList &items, const QList<PlacedFile> &files, const QStringList &dirs) {
    PlacedFolder record;
    record.folder = target.folder;
    record.installPath = target.installPath;
    record.exeName = target.exeName;
    record.stash = stash;
    record.items = items;
    record.placedFiles = files;
    record.placedDirs = dirs;
    record.game = {gameId.toLongLong(), target.launcher, target.launcherGameId};
    record.identity = folderIdentityOf(target.folder);
    return record;
}

// Takes the identity the record's folder has now, once our own write has landed in it: an overlay
// gives a lower folder a new birth time at the first write into it. True when it changed.
bool retakeIdentity(PlacedFolder &record) {
    const QString identity = folderIdentityOf(record.folder);
    if (identity.isEmpty() || identity == record.identity) {
        return false;
    }
    record.identity = identity;
    return true;
}

// Makes our first write into a fresh record's folder, one that adds nothing (see touchFolder), and
// records the identity the folder has after it before anything moves: every later step, and the
// settle after a crash or a failure, is judged against it. A crash before that record leaves
// nothing moved.
bool recordIdentityOnceWritten(const QString &downloadDir, ModJournal &journal, const QString &folder) {
    PlacedFolder *record = journal.find(folder);
    if (!touchFolder(record->folder)) {
        log.w(kModFilesTag, QStringLiteral("the times of %1 cannot be set: its identity is taken again "
                                           "after the files are placed")
                                .arg(record->folder));
    }
    retakeIdentity(*record);
    return saveModJournal(downloadDir, journal);
}

// Whether the journal fits at every write of this placing. While a folder's items move, the
// folders before it are placed and those after it wait; the journal is longest once all of the
// folder's items are recorded in its stash and its state is still the longer "displacing".
bool fitsWhileMoving(ModJournal journal, const QStringList &fresh) {
    for (const QString &folder : fresh) {
        PlacedFolder *record = journal.find(folder);
        record->stashed = record->items;
        if (!modJournalFits(journal)) {
            return false;
        }
        record->state = PlacedFolder::State::placed;
    }
    return true;
}

// Records and moves aside the user's files of every folder, after settling what an earlier
// placing left there, and gives the number of the parts each folder's record names. Returns the
// folders that cannot be placed safely.
QSet<QString> prepareFolders(const ModPlacementJob &job, const QList<ModArchiveEntry> &entries,
                             const QList<PlacedFile> &files, QHash<QString, int> *partNumbers) {
    QSet<QString> failed;
    QStringList fresh;
    std::optional<ModJournal> journal = openModJournal(job.downloadDir);
    const QList<PlacedFile> known = journal ? knownModFiles(*journal, files) : files;
    for (const PlacementTarget &target : job.targets) {
        const QString &folder = target.folder;
        if (folder.isEmpty() || !QFileInfo(folder).isDir() || fresh.contains(folder, Qt::CaseInsensitive)) {
            continue;
        }
        if (!journal || !mayPlaceInto(job.downloadDir, *journal, folder) ||
            !takeOutOwnFiles(job.downloadDir, *journal, folder, target.installPath, known)) {
            failed.insert(folder);
            continue;
        }
        WindowsNameIndex names(folder);
        const QStringList items = displacedItems(names, folder, entries);
        const ItemNames itemNames(items);
        const std::optional<int> partNumber = freePartNumber(names, entries);
        if (!partNumber) {
            log.w(kModFilesTag,
                  QStringLiteral("placing in %1 refused, every part's name is taken").arg(folder));
        }
        if (!partNumber || !entriesStayInside(names, folder, entriesOutsideItems(entries, itemNames))) {
            failed.insert(folder);
            continue;
        }
        journal->folders.append(freshRecord(job.gameId, target, journal->freeStash(job.downloadDir), items,
                                            files, createdDirs(names, entries, itemNames)));
        journal->folders.last().partNumber = *partNumber;
        partNumbers->insert(folder, *partNumber);
        journal->folders.last().placedAtMs = job.placedAtMs;
        journal->folders.last().placedAtBootMs = job.placedAtBootMs;
        journal->folders.last().bootId = job.bootId;
        journal->folders.last().prefix = QString::fromStdString(win32::prefixRoot().string());
        fresh.append(folder);
    }
    if (fresh.isEmpty()) {
        return failed;
    }
    if (!fitsWhileMoving(*journal, fresh)) {
        log.w(kModFilesTag,
              QStringLiteral("placing in %1 refused, its record would not fit the placing journal")
                  .arg(fresh.join(QStringLiteral(", "))));
        return failed.unite(QSet<QString>(fresh.begin(), fresh.end()));
    }
    if (!QDir().mkpath(job.downloadDir) || !saveModJournal(job.downloadDir, *journal)) {
        return failed.unite(QSet<QString>(fresh.begin(), fresh.end()));
    }
    for (const QString &folder : fresh) {
        if (recordIdentityOnceWritten(job.downloadDir, *journal, folder) &&
            moveItemsAside(job.downloadDir, *journal, folder)) {
            journal->find(folder)->state = PlacedFolder::State::placed;
            retakeIdentity(*journal->find(folder));
            if (saveModJournal(job.downloadDir, *journal)) {
                continue;
            }
            journal->find(folder)->state = PlacedFolder::State::displacing;
        }
        // Nothing was written under the part's name: what stands there now is not ours.
        journal->find(folder)->partNumber = -1;
        settleRecord(job.downloadDir, *journal, folder);
        failed.insert(folder);
    }
    return failed;
}

// The files of the game's archive, for a folder without a record that one of the mod's names
// stands in (it moved with our files in it, or its record was lost): what the archive places is
// known ours. A folder without any of them (a start in 2D) needs no read of the archive.
QList<PlacedFile> archiveFilesFor(const QString &downloadDir, const QString &folder) {
    const QString archive = join(downloadDir, kModArchiveName);
    return holdsAModItem(folder) && QFileInfo::exists(archive)
               ? hashModArchive(archive).value_or(QList<PlacedFile>())
               : QList<PlacedFile>();
}

// Records what the extraction changed in each folder it wrote into, in one journal write: the
// identity the write may have given the folder (overlay copy-up), and that no part of our files is
// ours to delete any more, since a file at such a name from then on is the user's. Returns the
// folders whose record could not be written.
QStringList recordFilesIn(const QString &downloadDir, const QStringList &folders) {
    std::optional<ModJournal> journal = loadModJournal(downloadDir);
    if (!journal) {
        return folders;
    }
    bool changed = false;
    for (const QString &folder : folders) {
        PlacedFolder *record = journal->find(folder);
        if (record == nullptr) {
            continue;
        }
        changed = retakeIdentity(*record) || changed;
        if (record->partNumber >= 0) {
            record->partNumber = -1;
            changed = true;
        }
    }
    if (changed && !saveModJournal(downloadDir, *journal)) {
        log.w(kModFilesTag, QStringLiteral("the placing journal of %1 cannot record the files placed in %2")
                                .arg(downloadDir, folders.join(QStringLiteral(", "))));
        return folders;
    }
    return {};
}

// Takes a failed folder back to how the user left it: the extraction already removed what it
// wrote there; our earlier files go and the user's come back. The parts it wrote are gone, so a
// file at a part's name is not ours.
void settleFailedFolder(const QString &downloadDir, const QString &folder) {
    std::optional<ModJournal> journal = loadModJournal(downloadDir);
    PlacedFolder *record = journal ? journal->find(folder) : nullptr;
    if (record == nullptr) {
        return;
    }
    record->partNumber = -1;
    if (!settleRecord(downloadDir, *journal, folder)) {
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
    // One placement at a time decides which folders it holds and fills them, so that two games
    // never hold one folder and no clean-up settles a record half written.
    const ModFilesLock lock(job.downloadDir);
    if (!lock.held()) {
        return folders;
    }
    QSet<QString> failed;
    QStringList toExtract = folders;
    QHash<QString, int> partNumbers;
    const ModArchiveListing listing = listModArchive(job.archive);
    if (listing.readable && listing.safe) {
        const std::optional<QList<PlacedFile>> files = hashModArchive(job.archive);
        failed = files ? prepareFolders(job, listing.entries, *files, &partNumbers)
                       : QSet<QString>(folders.begin(), folders.end());
        toExtract.removeIf([&failed](const QString &folder) { return failed.contains(folder); });
    }
    QSet<QString> extractFailed =
        toExtract.isEmpty() ? QSet<QString>() : extractModFilesIsolate(job.archive, toExtract, partNumbers);
    toExtract.removeIf([&extractFailed](const QString &folder) { return extractFailed.contains(folder); });
    // A placing whose record cannot be written is taken back, as any other step that cannot be
    // recorded is.
    for (const QString &folder : recordFilesIn(job.downloadDir, toExtract)) {
        extractFailed.insert(folder);
    }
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
    const ModFilesLock lock(downloadDir);
    if (!lock.held()) {
        return false;
    }
    bool keptInRecovery = false;
    std::optional<ModJournal> journal = openModJournal(downloadDir, &keptInRecovery);
    if (!journal) {
        return false;
    }
    if (keptInRecovery) {
        log.w(kModFilesTag,
              QStringLiteral("removal from %1: the user's files of a record that cannot be read "
                             "are in %2, and the mod's files may be left")
                  .arg(folder, downloadDir + QLatin1Char('/') + kModRecoveryName));
    }
    bool removed = false;
    if (folder.isEmpty() || journal->find(folder) == nullptr) {
        // The version file of a folder that another game's placing holds is that game's.
        removed = (!folder.isEmpty() && !heldByOtherGame(downloadDir, folder).isEmpty()) ||
                  (takeOutOwnFiles(downloadDir, *journal, folder, installPath,
                                   knownModFiles(*journal, archiveFilesFor(downloadDir, folder))) &&
                   removeModVersionFile(installPath));
    } else {
        removed = settleRecord(downloadDir, *journal, folder) && removeModVersionFile(installPath);
    }
    return removed && !keptInRecovery;
}

StalePlacementCleanup cleanupPlacementsIn(const QString &downloadDir,
                                          const std::function<GameRunState(const PlacedFolder &)> &runState) {
    StalePlacementCleanup result;
    const ModFilesLock lock(downloadDir, false);
    if (!lock.held()) {
        // Another instance is placing or removing: what it writes is not stale, and its own
        // removal settles it. The journal is only read here.
        const std::optional<ModJournal> journal = loadModJournal(downloadDir);
        result.left = journal ? journal->folders : QList<PlacedFolder>();
        if (!result.left.isEmpty()) {
            log.d(kModFilesTag,
                  QStringLiteral("placed mod files in %1 stay, %2")
                      .arg(downloadDir, lock.busy() ? QStringLiteral("another instance works on them")
                                                    : QStringLiteral("they cannot be locked")));
        }
        return result;
    }
    std::optional<ModJournal> journal = openModJournal(downloadDir);
    if (!journal) {
        return result;
    }
    const QList<PlacedFolder> records = journal->folders;
    for (const PlacedFolder &record : records) {
        if (record.state == PlacedFolder::State::placed) {
            const GameRunState state = runState(record);
            if (state != GameRunState::notRunning) {
                log.d(kModFilesTag,
                      QStringLiteral("placed mod files in %1 stay, the game %2")
                          .arg(record.folder, state == GameRunState::running ? QStringLiteral("runs")
                                                                             : QStringLiteral("may run")));
                result.left.append(record);
                if (state == GameRunState::running) {
                    result.running.append(record);
                }
                continue;
            }
        }
        log.d(kModFilesTag, QStringLiteral("clean up placed mod files in ") + record.folder);
        if (settleRecord(downloadDir, *journal, record.folder)) {
            ++result.cleaned;
        }
    }
    return result;
}

StalePlacementCleanup
cleanupStalePlacements(const QString &ownDataDir,
                       const std::function<GameRunState(const PlacedFolder &)> &runState) {
    StalePlacementCleanup result;
    const QStringList names =
        QDir(ownDataDir).entryList({QStringLiteral("mod_*")}, QDir::Dirs | QDir::NoSymLinks);
    for (const QString &name : names) {
        const StalePlacementCleanup folder = cleanupPlacementsIn(join(ownDataDir, name), runState);
        result.cleaned += folder.cleaned;
        result.left.append(folder.left);
        result.running.append(folder.running);
    }
    return result;
}

GameRunState placedGameRunStateAmong(const win32::ProcessTable &processes, const PlacedFolder &record) {
    // Wine writes the launcher's value some time after the game started: a process of the game
    // is the surer sign.
    const GameRunState byProcess =
        processRunStateAmong(processes, record.exeName, {record.folder, record.installPath});
    if (byProcess == GameRunState::running) {
        return GameRunState::running;
    }
    const bool steam = gamePlatformOfLocalApp(record.game.launcher) == GamePlatformType::steam &&
                       !record.game.launcherGameId.isEmpty();
    const GameRunState byLauncher =
        steam ? steamGameRunState(record.game.launcherGameId) : GameRunState::unknown;
    if (byLauncher == GameRunState::running) {
        return GameRunState::running;
    }
    const GameRunState byProgram = record.exeName.isEmpty() ? GameRunState::unknown : byProcess;
    if (byLauncher == GameRunState::notRunning || byProgram == GameRunState::notRunning) {
        return GameRunState::notRunning;
    }
    return GameRunState::unknown;
}

GameRunState placedGameRunState(const PlacedFolder &record) {
    return placedGameRunStateAmong(win32::ProcessTable::read(), record);
}

GameRunState steamGameRunState(const QString &appId) {
    const std::string key = "Software\\Valve\\Steam\\Apps\\" + appId.toStdString();
    win32::RegValue value;
    const long status = win32::regGetValue(win32::HKEY_CURRENT_USER, key, "Running", &value);
    if (status == win32::ERROR_FILE_NOT_FOUND) {
        return GameRunState::notRunning;
    }
    const std::optional<std::uint32_t> running =
        status == win32::ERROR_SUCCESS ? value.dword() : std::nullopt;
    if (!running) {
        log.w(kModFilesTag,
              QStringLiteral("Steam game %1: running state unreadable (%2)").arg(appId).arg(status));
        return GameRunState::unknown;
    }
    return *running == 1 ? GameRunState::running : GameRunState::notRunning;
}

GameRunState programRunStateIn(const win32::ProcessTable &processes, const QString &exeName,
                               const QString &prefix) {
    const std::string wanted = win32::comparablePath(
        prefix.isEmpty() ? win32::prefixRoot() : std::filesystem::path(prefix.toStdString()));
    GameRunState state = processes.complete() ? GameRunState::notRunning : GameRunState::unknown;
    for (const win32::ProcessEntry &process : processes.processes()) {
        if (exeName.isEmpty() || !isNamedProgram(QString::fromStdString(process.program), exeName)) {
            continue;
        }
        const std::optional<std::filesystem::path> processPrefix = win32::ProcessTable::prefixOf(process);
        // A process that is ending shows its environment empty, and its program too once read
        // again: only one still named after it hides its prefix.
        if (!processPrefix) {
            const std::optional<std::string> cmdline =
                win32::readSysrootFile(process.procPath + "/cmdline", 4096);
            if (cmdline && isNamedProgram(QString::fromStdString(std::string(cmdline->c_str())), exeName)) {
                state = GameRunState::running;
            }
        } else if (win32::comparablePath(*processPrefix) == wanted) {
            return GameRunState::running;
        }
    }
    return state;
}

GameRunState programRunState(const QString &exeName) {
    return processRunState(exeName, {});
}

GameRunState processRunStateAmong(const win32::ProcessTable &processes, const QString &exeName,
                                  const QStringList &folders) {
    if (processWorksIn(processes, folders)) {
        return GameRunState::running;
    }
    return programRunStateIn(processes, exeName, QString());
}

GameRunState processRunState(const QString &exeName, const QStringList &folders) {
    return processRunStateAmong(win32::ProcessTable::read(), exeName, folders);
}

} // namespace stelo
