#include "manager/mod/mod_placement.h"

#include "manager/mod/mod_extractor.h"
#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_log_tags.h"
#include "manager/mod/mod_paths.h"
#include "manager/mod/mod_removal.h"
#include "manager/mod/safe_file_ops.h"
#include "utils/log/fe_log.h"
#include "utils/windows/host_path.h"
#include "win32/prefix.h"
#include "win32/registry.h"
#include "win32/sysroot.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace stelo {
namespace {

constexpr qint64 kSteamLauncher = 3;

QString join(const QString &folder, const QString &name) {
    return folder + QLatin1Char('/') + name;
}

// The prefix a process works in: its WINEPREFIX, else Wine's default below its HOME; nothing when
// its environment cannot be read or names neither.
std::optional<std::filesystem::path> processPrefix(const std::string &procFolder) {
    const std::optional<std::string> environment = win32::readSysrootFile(procFolder + "/environ", 1 << 20);
    if (!environment) {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> home;
    for (std::size_t start = 0; start < environment->size();) {
        const std::size_t end = std::min(environment->find('\0', start), environment->size());
        const std::string_view entry(environment->data() + start, end - start);
        if (entry.starts_with("WINEPREFIX=") && entry.size() > 11) {
            return std::filesystem::path(entry.substr(11));
        }
        if (entry.starts_with("HOME=") && entry.size() > 5) {
            home = std::filesystem::path(entry.substr(5)) / ".wine";
        }
        start = end + 1;
    }
    return home;
}

std::filesystem::path comparablePath(const std::filesystem::path &path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    std::filesystem::path normal = (error ? path : canonical).lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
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
                                     {},
                                     {job.gameId.toLongLong(), target.launcher, target.launcherGameId}});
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

StalePlacementCleanup cleanupPlacementsIn(const QString &downloadDir,
                                          const std::function<GameRunState(const PlacedFolder &)> &runState) {
    StalePlacementCleanup result;
    std::optional<ModJournal> journal = loadModJournal(downloadDir);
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
    }
    return result;
}

GameRunState placedGameRunState(const PlacedFolder &record) {
    const bool steam = record.game.launcher == kSteamLauncher && !record.game.launcherGameId.isEmpty();
    const GameRunState byLauncher =
        steam ? steamGameRunState(record.game.launcherGameId) : GameRunState::unknown;
    const GameRunState byProgram =
        record.exeName.isEmpty() ? GameRunState::unknown : programRunState(record.exeName);
    if (byLauncher == GameRunState::running || byProgram == GameRunState::running) {
        return GameRunState::running;
    }
    if (byLauncher == GameRunState::notRunning || byProgram == GameRunState::notRunning) {
        return GameRunState::notRunning;
    }
    return GameRunState::unknown;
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

GameRunState programRunState(const QString &exeName) {
    const QString withExe = exeName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)
                                ? exeName
                                : exeName + QStringLiteral(".exe");
    const QDir proc(QString::fromStdString(win32::sysrootPath("/proc").string()));
    if (!proc.exists()) {
        return GameRunState::unknown;
    }
    const std::filesystem::path ownPrefix = comparablePath(win32::prefixRoot());
    GameRunState state = GameRunState::notRunning;
    for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        pid.toInt(&numeric);
        const std::string folder = "/proc/" + pid.toStdString();
        const std::optional<std::string> cmdline =
            numeric ? win32::readSysrootFile(folder + "/cmdline", 4096) : std::nullopt;
        if (!cmdline) {
            continue;
        }
        QString program = QString::fromStdString(std::string(cmdline->c_str()));
        program = program.mid(
            std::max(program.lastIndexOf(QLatin1Char('/')), program.lastIndexOf(QLatin1Char('\\'))) + 1);
        if (program.compare(exeName, Qt::CaseInsensitive) != 0 &&
            program.compare(withExe, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const std::optional<std::filesystem::path> prefix = processPrefix(folder);
        if (!prefix) {
            state = GameRunState::running;
        } else if (comparablePath(*prefix) == ownPrefix) {
            return GameRunState::running;
        }
    }
    return state;
}

} // namespace stelo
