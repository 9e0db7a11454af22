#include "manager/mod/mod_settle.h"

#include "manager/mod/mod_log_tags.h"
#include "manager/mod/mod_paths.h"
#include "manager/mod/mod_removal.h"
#include "manager/mod/safe_file_ops.h"
#include "utils/file/bounded_read.h"
#include "utils/file/file_identity.h"
#include "utils/file/file_sha256.h"
#include "utils/log/fe_log.h"
#include "utils/windows/host_path.h"
#include "utils/windows/windows_name_index.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

namespace stelo {
namespace {

namespace fs = std::filesystem;

constexpr qint64 kMaxVersionFileBytes = 64;

QString pathBelow(const QString &folder, const QString &name) {
    return folder + QLatin1Char('/') + name;
}

// The removal takes out what lies below the mod's fixed names and what stands where a user's
// moved file comes back; the archive's other files stay where it put them.
bool takenOutAtSettle(const ItemNames &items, const QString &name) {
    return isAtOrBelowAny(name, modItemNames()) || items.holdsAtOrAbove(name);
}

// Ours is a plain file (never a link) inside the folder that still holds the bytes we put there.
bool isOurs(const QString &folder, const QString &path, const QString &sha256) {
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && isInsideFolder(folder, info.path()) &&
           fileSha256(path) == sha256;
}

// A path below the download folder's recovery folder.
QString recoveryPath(const QString &downloadDir, const QString &name) {
    return pathBelow(pathBelow(downloadDir, kModRecoveryName), name);
}

// Moves from into the recovery folder, to the first of candidate(0), candidate(1), ... that
// nothing stands at: what the recovery folder keeps is never replaced. The path it went to;
// nothing (logged) when it stays.
std::optional<QString> keepAside(const QString &from, const std::function<QString(int)> &candidate) {
    QString error;
    std::optional<QString> to = moveToFreeName(from, candidate, &error);
    if (!to) {
        log.w(kModFilesTag, QStringLiteral("keep %1 in the recovery folder error").arg(from), error);
    }
    return to;
}

// Keeps the file at name in "recovered/latest" under the name we placed it as, or, where an
// earlier copy holds that name (a file the mod rewrites every run, the same name changed in
// another folder of the game), under its first free numbered form: "dxgi.2.dll", "dxgi.3.dll".
bool keepLatestCopy(const QString &downloadDir, const QString &folder, const QString &name,
                    const QString &placedName) {
    const QString from = pathBelow(folder, name);
    const QString first = recoveryPath(downloadDir, pathBelow(kModLatestRecoveryName, placedName));
    const std::optional<QString> to = keepAside(
        from, [&first](int number) { return number == 0 ? first : numberedName(first, number + 1); });
    if (to) {
        log.w(kModFilesTag, QStringLiteral("the changed %1 was kept in %2").arg(from, *to));
    }
    return to.has_value();
}

// Takes the file standing at name, where we placed placed, out of the record's folder: ours goes;
// a plain file the mod or the user rewrote while the game ran is kept in the recovery folder,
// unless one of the user's items comes back at or above its name (putting it back keeps it then).
bool takePlacedFileOut(const QString &downloadDir, const PlacedFolder &record, const ItemNames &items,
                       const QString &name, const PlacedFile &placed) {
    QFile file(pathBelow(record.folder, name));
    if (isOurs(record.folder, file.fileName(), placed.sha256)) {
        if (!file.remove()) {
            log.w(kModRepoTag, QStringLiteral("to delete %1/dxgi.dll error").arg(record.folder),
                  file.errorString());
            return false;
        }
        return true;
    }
    const QFileInfo info(file.fileName());
    const bool rewritten = info.isFile() && !info.isSymLink() && isInsideFolder(record.folder, info.path());
    return !rewritten || items.holdsAtOrAbove(name) || keepLatestCopy(downloadDir, record.folder, name, name);
}

// The folders we created that are taken out at the settle, deepest first.
QStringList createdDirsTakenOut(const PlacedFolder &record, const ItemNames &items) {
    QStringList dirs;
    for (const QString &dir : record.placedDirs) {
        if (takenOutAtSettle(items, dir)) {
            dirs.append(dir);
        }
    }
    std::sort(dirs.begin(), dirs.end(), [](const QString &a, const QString &b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    return dirs;
}

// Takes our files out (see takePlacedFileOut) under any case of their names, then the folders we
// created once nothing else is in them. Those that stay hold what was written into them while the
// mod was in: their paths go to stayed, but for those where the user's items come back.
bool takeOurFilesOut(const QString &downloadDir, const PlacedFolder &record, QStringList *stayed) {
    WindowsNameIndex names(record.folder);
    const ItemNames items(record.items);
    for (const PlacedFile &placed : record.placedFiles) {
        if (!takenOutAtSettle(items, placed.name)) {
            continue;
        }
        for (const QString &name : names.variants(placed.name)) {
            if (!takePlacedFileOut(downloadDir, record, items, name, placed)) {
                return false;
            }
        }
    }
    for (const QString &dir : createdDirsTakenOut(record, items)) {
        for (const QString &name : names.variants(dir)) {
            const QString path = pathBelow(record.folder, name);
            const QFileInfo info(path);
            if (info.isDir() && !info.isSymLink() && isInsideFolder(record.folder, path) &&
                !QDir().rmdir(path) && !items.holdsAtOrAbove(name)) {
                stayed->append(path);
            }
        }
    }
    return true;
}

// Deletes the parts of our version file that a crash while it was written left in installPath:
// plain files under its part's name, in any case, whose bytes begin a version file's. Anything
// else there is the user's and stays.
void removeVersionFileParts(const QString &installPath) {
    if (installPath.isEmpty()) {
        return;
    }
    for (const QString &part : partsBeside(pathBelow(installPath, kModVersionFileName))) {
        const std::optional<QByteArray> bytes =
            QFileInfo(part).isSymLink() ? std::nullopt : readFileBounded(part, kMaxVersionFileBytes);
        if (bytes && beginsModVersionFileContent(*bytes)) {
            removeLeftPart(part, kModFilesTag);
        }
    }
}

// Deletes the parts that a crash while our files went in left beside them: plain files inside
// the folder named, in any case, "<name>.<n>.part" for a placed name and the number the record
// named before the first was written. Anything else of that form is the user's and stays, and so
// does everything beside the files of a record that names no number (its files went in whole, or
// its journal is older). The version file's parts go as well (see removeVersionFileParts).
void removeStrayParts(const PlacedFolder &record) {
    removeVersionFileParts(record.installPath);
    if (record.partNumber < 0) {
        return;
    }
    WindowsNameIndex names(record.folder);
    for (const PlacedFile &placed : record.placedFiles) {
        for (const QString &name : names.variants(partName(placed.name, record.partNumber))) {
            const QString part = pathBelow(record.folder, name);
            const QFileInfo info(part);
            if (info.isFile() && !info.isSymLink() && isInsideFolder(record.folder, info.path())) {
                removeLeftPart(part, kModFilesTag);
            }
        }
    }
}

// Moves what stands at name in the folder into the first numbered recovery folder that has no
// such name yet.
bool recover(const QString &downloadDir, const QString &folder, const QString &name) {
    const QString from = pathBelow(folder, name);
    const std::optional<QString> to = keepAside(from, [&downloadDir, &name](int slot) {
        return recoveryPath(downloadDir, pathBelow(QString::number(slot), name));
    });
    if (to) {
        log.w(kModFilesTag, QStringLiteral("the user's %1 was kept in %2").arg(from, *to));
    }
    return to.has_value();
}

// Whether file's bytes begin those of whole: its copy, or one a crash cut short.
bool beginsLike(const fs::path &file, const fs::path &whole) {
    constexpr qint64 kChunk = 1 << 16;
    QFile part;
    QFile full;
    // Opened without blocking: a FIFO put at a name looked at before must not hold the settle.
    if (!openRegularFile(part, QFile::decodeName(file.c_str())) ||
        !openRegularFile(full, QFile::decodeName(whole.c_str()))) {
        return false;
    }
    for (;;) {
        const QByteArray partBytes = part.read(kChunk);
        if (partBytes.isEmpty()) {
            return part.error() == QFileDevice::NoError;
        }
        if (full.read(partBytes.size()) != partBytes) {
            return false;
        }
    }
}

// Whether what stands at path holds nothing that the stash's copy at whole lacks: the same file
// or link, a file whose bytes begin the copy's, or a folder of such entries. That is what a crash
// leaves of a copy; deleting it loses nothing, as the copy comes back.
bool isRemnantOf(const fs::path &path, const fs::path &whole) {
    std::error_code code;
    const fs::file_status standing = fs::symlink_status(path, code);
    const fs::file_status copy = fs::symlink_status(whole, code);
    if (code || standing.type() != copy.type()) {
        return false;
    }
    if (fs::is_symlink(standing)) {
        return fs::read_symlink(path, code) == fs::read_symlink(whole, code) && !code;
    }
    if (fs::is_regular_file(standing)) {
        return beginsLike(path, whole);
    }
    if (!fs::is_directory(standing)) {
        return false;
    }
    for (fs::directory_iterator it(path, code), end; it != end; it.increment(code)) {
        if (code || !isRemnantOf(it->path(), whole / it->path().filename())) {
            return false;
        }
    }
    return !code;
}

// The record says item never left the folder (or is back in it), yet the stash holds a copy and
// something stands at its name. A crash between a move and its record leaves that: a copy cut
// short, or the whole item renamed away before something new was written at its name. The copy
// goes only when what stands there holds all of it; otherwise it is kept in the recovery folder.
bool settleUnrecordedCopy(const QString &downloadDir, const PlacedFolder &record, const QString &item,
                          const QStringList &standing) {
    const QString stash = pathBelow(downloadDir, record.stash);
    const QString copy = pathBelow(stash, item);
    const bool remnant = std::any_of(standing.begin(), standing.end(), [&](const QString &name) {
        return isRemnantOf(copy.toStdString(), pathBelow(record.folder, name).toStdString());
    });
    if (remnant) {
        return removePathNoFollow(copy, nullptr);
    }
    return recover(downloadDir, stash, item);
}

// The name of a file we placed at name, when what stands there now is a plain file: the mod or
// the user rewrote it while the game ran.
std::optional<QString> rewrittenPlacedFile(const PlacedFolder &record, const QString &name) {
    const QFileInfo info(pathBelow(record.folder, name));
    if (!info.isFile() || info.isSymLink()) {
        return std::nullopt;
    }
    for (const PlacedFile &placed : record.placedFiles) {
        if (placed.name.compare(name, Qt::CaseInsensitive) == 0) {
            return placed.name;
        }
    }
    return std::nullopt;
}

// When our version file in installPath last changed: the end of the placing, by the disk's own
// clock. Nothing when it is not there.
std::optional<QDateTime> placingEndOf(const QString &installPath) {
    const std::optional<QString> path =
        installPath.isEmpty() ? std::nullopt : resolveWindowsName(installPath, kModVersionFileName);
    const QFileInfo info(path.value_or(QString()));
    if (!path || !info.isFile() || info.isSymLink()) {
        return std::nullopt;
    }
    return info.metadataChangeTime();
}

QSet<QString> caseFolded(const QStringList &names) {
    QSet<QString> folded;
    for (const QString &name : names) {
        folded.insert(name.toCaseFolded());
    }
    return folded;
}

// What was written into the record's folder while the mod was in and is no file of its archive,
// once our files are out: what is in the folders of ours that stayed, and the files at the
// folder's top that changed since the placing ended (a log the loader wrote). The user's items
// that come back are not among them.
QStringList writtenWhilePlaced(const PlacedFolder &record, const std::optional<QDateTime> &placingEnd,
                               const QStringList &stayed) {
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    QStringList written;
    if (placingEnd) {
        QStringList known = record.items + modItemNames() + QStringList{kModVersionFileName};
        for (const PlacedFile &placed : record.placedFiles) {
            known.append(placed.name);
        }
        const QSet<QString> ours = caseFolded(known);
        for (const QFileInfo &entry : QDir(record.folder).entryInfoList(all)) {
            if (entry.isFile() && !ours.contains(entry.fileName().toCaseFolded()) &&
                entry.metadataChangeTime() >= *placingEnd) {
                written.append(entry.filePath());
            }
        }
    }
    const QSet<QString> ourDirs = caseFolded(record.placedDirs);
    for (const QString &dir : stayed) {
        const QString relative = QDir(record.folder).relativeFilePath(dir);
        for (const QString &entry : QDir(dir).entryList(all)) {
            if (!ourDirs.contains(pathBelow(relative, entry).toCaseFolded())) {
                written.append(pathBelow(dir, entry));
            }
        }
    }
    return written;
}

// Logs what was written into the folder while the mod was in and stays there: no file of the
// mod's archive, so whether it is wanted is the user's to judge.
void logWrittenWhilePlaced(const PlacedFolder &record, const std::optional<QDateTime> &placingEnd,
                           const QStringList &stayed) {
    constexpr qsizetype kMaxNamed = 20;
    const QStringList written = writtenWhilePlaced(record, placingEnd, stayed);
    if (written.isEmpty()) {
        return;
    }
    QString named = written.mid(0, kMaxNamed).join(QStringLiteral(", "));
    if (written.size() > kMaxNamed) {
        named += QStringLiteral(" and %1 more").arg(written.size() - kMaxNamed);
    }
    log.w(
        kModFilesTag,
        QStringLiteral("left for the user to judge, written while the mod was in and not in its archive: ") +
            named);
}

// Keeps what the user or the mod left at name, where the user's own item comes back.
bool keepStanding(const QString &downloadDir, const PlacedFolder &record, const QString &name) {
    const std::optional<QString> placed = rewrittenPlacedFile(record, name);
    return placed ? keepLatestCopy(downloadDir, record.folder, name, *placed)
                  : recover(downloadDir, record.folder, name);
}

// What stands in the folder where item comes back: its own name and every case twin of it that
// is not another item of the record. names lists the folder as the restore found it; what the
// restore took away since is no longer there.
QStringList standingAt(WindowsNameIndex &names, const QSet<QString> &items, const QString &folder,
                       const QString &item) {
    QStringList standing;
    for (const QString &name : names.variants(item)) {
        if ((name == item || !items.contains(name)) && pathExists(pathBelow(folder, name))) {
            standing.append(name);
        }
    }
    return standing;
}

// The items of a record being put back, and what the restore knows of the folder.
struct Restore {
    explicit Restore(PlacedFolder &record)
        : record(record)
        , names(record.folder)
        , items(record.items.begin(), record.items.end()) {}

    PlacedFolder &record;
    WindowsNameIndex names;
    QSet<QString> items;
};

// An item on its way back: whole in the folder, not recorded yet.
struct ItemMove {
    QString item;
    StagedMove move;
};

// Starts putting one item back; a started move is added to moves, to be recorded with its batch.
// The journal says which copy is whole: a stashed item's copy in the stash, any other item's in
// the game folder when something stands there. What still stands in place of a stashed item once
// our files are out is the user's newer one: it goes to the recovery folder (what holds nothing
// but the stash's bytes is what a crash left of a copy, and goes). Nothing is moved or deleted
// through a link leading out of the folder.
bool startRestore(const QString &downloadDir, Restore &restore, const QSet<QString> &stashed,
                  const QString &item, std::vector<ItemMove> &moves) {
    const PlacedFolder &record = restore.record;
    const QString from = pathBelow(pathBelow(downloadDir, record.stash), item);
    const QString to = pathBelow(record.folder, item);
    const QStringList standing = standingAt(restore.names, restore.items, record.folder, item);
    const bool inside =
        isInsideFolder(record.folder, QFileInfo(to).path()) &&
        std::all_of(standing.begin(), standing.end(), [&record](const QString &name) {
            return isInsideFolder(record.folder, QFileInfo(pathBelow(record.folder, name)).path());
        });
    if (!inside) {
        log.w(kModFilesTag, QStringLiteral("restore %1 to %2 error").arg(from, to),
              QStringLiteral("it leads out of the folder"));
        return false;
    }
    if (!pathExists(from)) {
        return true;
    }
    if (!stashed.contains(item) && !standing.isEmpty()) {
        return settleUnrecordedCopy(downloadDir, record, item, standing);
    }
    for (const QString &name : standing) {
        const QString path = pathBelow(record.folder, name);
        const bool remnant =
            isRemnantOf(path.toStdString(), from.toStdString()) && removePathNoFollow(path, nullptr);
        if (!remnant && !keepStanding(downloadDir, record, name)) {
            return false;
        }
    }
    QString error;
    std::optional<StagedMove> move = StagedMove::start(from, to, &error);
    if (!move) {
        log.w(kModFilesTag, QStringLiteral("restore %1 to %2 error").arg(from, to), error);
        return false;
    }
    restore.names.created(to);
    moves.push_back({item, *move});
    return true;
}

// Records a batch of items back in the folder with one write, then deletes the stash's copies
// of those that were copied. A crash before the write leaves each whole in the folder, and the
// stash's copy, if any, holds nothing more: the settle tells it so.
bool recordRestored(const QString &downloadDir, ModJournal &journal, PlacedFolder &record,
                    const std::vector<ItemMove> &moves) {
    const QStringList stashedBefore = record.stashed;
    QSet<QString> back;
    for (const ItemMove &each : moves) {
        back.insert(each.item);
    }
    record.stashed.removeIf([&back](const QString &item) { return back.contains(item); });
    if (!saveModJournal(downloadDir, journal)) {
        record.stashed = stashedBefore;
        for (const ItemMove &each : moves) {
            each.move.takeBack();
        }
        return false;
    }
    bool finished = true;
    for (const ItemMove &each : moves) {
        QString error;
        if (!each.move.finish(&error)) {
            log.w(kModFilesTag,
                  QStringLiteral("restore %1 to %2 error").arg(each.move.from(), each.move.to()), error);
            finished = false;
        }
    }
    return finished;
}

// Puts the moved files of a folder's record back, a batch of them per write of the journal; the
// stash goes once all are back.
bool restoreItems(const QString &downloadDir, ModJournal &journal, const QString &folder) {
    PlacedFolder *record = journal.find(folder);
    Restore restore(*record);
    const QStringList items = record->items;
    const qsizetype batch = modJournalBatch(items.size());
    bool restored = true;
    for (qsizetype first = 0; first < items.size(); first += batch) {
        const QSet<QString> stashed(record->stashed.begin(), record->stashed.end());
        std::vector<ItemMove> moves;
        for (const QString &item : items.mid(first, batch)) {
            restored = startRestore(downloadDir, restore, stashed, item, moves) && restored;
        }
        restored = (moves.empty() || recordRestored(downloadDir, journal, *record, moves)) && restored;
    }
    if (restored) {
        removePathNoFollow(pathBelow(downloadDir, record->stash), nullptr);
    }
    return restored;
}

// Ends a record; the stash folder goes once no stash is left in it.
bool dropRecord(const QString &downloadDir, ModJournal &journal, const QString &folder) {
    journal.folders.removeIf([&folder](const PlacedFolder &each) {
        return each.folder.compare(folder, Qt::CaseInsensitive) == 0;
    });
    const bool saved = saveModJournal(downloadDir, journal);
    QDir(downloadDir).rmdir(kModStashFolder);
    return saved;
}

// A record's folder as it stands on disk now, "" when it is gone: Windows takes a folder renamed
// in case alone for the same one.
QString folderOnDisk(const QString &folder) {
    if (folder.isEmpty() || QFileInfo(folder).isDir()) {
        return folder;
    }
    const std::optional<QString> found = folder.startsWith(QLatin1Char('/'))
                                             ? resolveWindowsName(QStringLiteral("/"), folder.mid(1))
                                             : std::nullopt;
    return found && QFileInfo(*found).isDir() ? *found : QString();
}

// The recovery folder's slot the journal at from goes into: a numbered folder made for it alone,
// so that it never joins what an earlier slot keeps (the user's files at their names, which the
// user may copy back into the game whole). The path it went to; nothing (logged) when it stays.
std::optional<QString> keepJournalAside(const QString &downloadDir, const QString &from) {
    QString error;
    const std::optional<QString> slot = makeFreeFolder(
        [&downloadDir](int slot) { return recoveryPath(downloadDir, QString::number(slot)); }, &error);
    const QString to = slot ? pathBelow(*slot, kModJournalName) : QString();
    if (slot && movePath(from, to, &error, [] { return true; })) {
        return to;
    }
    if (slot) {
        QDir().rmdir(*slot);
    }
    log.w(kModFilesTag, QStringLiteral("keep %1 in the recovery folder error").arg(from), error);
    return std::nullopt;
}

// Moves something of ours that cannot be read or used any more (a stash, a journal) whole into
// a numbered slot of the recovery folder of its own; why says in the log line why it went.
bool setAside(const QString &downloadDir, const QString &name, const QString &why) {
    const QString from = pathBelow(downloadDir, name);
    if (!pathExists(from)) {
        return true;
    }
    const std::optional<QString> to = name == kModJournalName
                                          ? keepJournalAside(downloadDir, from)
                                          : keepAside(from, [&downloadDir](int slot) {
                                                return recoveryPath(downloadDir, QString::number(slot));
                                            });
    if (to) {
        log.w(kModFilesTag, QStringLiteral("%1 was kept in %2, %3").arg(from, *to, why));
    }
    return to.has_value();
}

// A record whose folder is gone from its path (found elsewhere by its identity, or another folder
// made at its path) can put nothing back where it was: the user's files it moved aside go to the
// recovery folder, why says in the log line why, and it ends.
bool endRecordOfAGoneFolder(const QString &downloadDir, ModJournal &journal, const PlacedFolder &record,
                            const QString &why) {
    if (record.state == PlacedFolder::State::placed && !removeModVersionFile(record.installPath)) {
        return false;
    }
    return setAside(downloadDir, record.stash, why) && dropRecord(downloadDir, journal, record.folder);
}

// Our version file stands in installPath: the placing of this install's mod folder has not
// been taken back.
bool holdsOurVersionFile(const QString &installPath) {
    if (installPath.isEmpty()) {
        return false;
    }
    const std::optional<QString> path = resolveWindowsName(installPath, kModVersionFileName);
    if (!path || QFileInfo(*path).isSymLink()) {
        return false;
    }
    const std::optional<QByteArray> content = readFileBounded(*path, kMaxVersionFileBytes);
    return content && isModVersionFileContent(*content);
}

// Whether a file we placed stands in the record's folder with the bytes we placed.
bool placedFileStands(const PlacedFolder &record) {
    WindowsNameIndex names(record.folder);
    return std::any_of(record.placedFiles.begin(), record.placedFiles.end(), [&](const PlacedFile &placed) {
        const QStringList standing = names.variants(placed.name);
        return std::any_of(standing.begin(), standing.end(), [&](const QString &name) {
            return isOurs(record.folder, pathBelow(record.folder, name), placed.sha256);
        });
    });
}

// The identity to keep for the folder standing at the record's path, nothing when it is another
// folder made there since (the game reinstalled where it was). A birth time other than the
// recorded one is not enough to say so: overlayfs copies a lower folder up at the first write
// into it, with a new birth time. While our placing stands in the folder (our version file in its
// install folder and a file we placed with the bytes we placed) it is ours, and its identity is
// the one it has now. A folder made again holds neither, even where the user set it up with their
// own copy of the mod's files.
std::optional<QString> identityOfOurFolderAt(const PlacedFolder &record, const QString &path) {
    const QString current = folderIdentityOf(path);
    if (matchFolderIdentity(record.identity, current) != FolderIdentityMatch::other) {
        return record.identity;
    }
    PlacedFolder atPath = record;
    atPath.folder = path;
    const bool standing = record.state == PlacedFolder::State::placed &&
                          holdsOurVersionFile(folderOnDisk(record.installPath)) && placedFileStands(atPath);
    return standing ? std::optional<QString>(current) : std::nullopt;
}

// Whether the recorded folder no longer stands at the record's path: nothing is there, or
// another folder made since.
bool goneFromItsPath(const PlacedFolder &record) {
    const QString atPath = folderOnDisk(record.folder);
    return atPath.isEmpty() || !identityOfOurFolderAt(record, atPath);
}

// The record of this game whose folder is gone from its path and whose identity is folder's: the
// folder moved there. An identity that cannot tell a new folder from a gone one ties none.
std::optional<PlacedFolder> recordMovedTo(const ModJournal &journal, const QString &folder) {
    const QString identity = folderIdentityOf(folder);
    if (!identityTiesAlone(identity)) {
        return std::nullopt;
    }
    for (const PlacedFolder &record : journal.folders) {
        if (record.identity == identity && goneFromItsPath(record)) {
            return record;
        }
    }
    return std::nullopt;
}

// The stash folders on disk, as a record names them.
QStringList stashesOnDisk(const QString &downloadDir) {
    QStringList stashes;
    const QDir dir(pathBelow(downloadDir, kModStashFolder));
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        stashes.append(pathBelow(kModStashFolder, name));
    }
    return stashes;
}

bool namedByARecord(const ModJournal &journal, const QString &stash) {
    return std::any_of(journal.folders.begin(), journal.folders.end(), [&stash](const PlacedFolder &record) {
        const QString named = QDir::cleanPath(record.stash);
        return isAtOrBelowAny(stash, {named}) || isAtOrBelowAny(named, {stash});
    });
}

} // namespace

bool settleRecord(const QString &downloadDir, ModJournal &journal, const QString &folder) {
    PlacedFolder *record = journal.find(folder);
    const QString onDisk = folderOnDisk(record->folder);
    if (onDisk.isEmpty()) {
        log.w(kModFilesTag, QStringLiteral("the folder %1 cannot be seen: its placing record and %2 stay")
                                .arg(record->folder, pathBelow(downloadDir, record->stash)));
        return false;
    }
    record->folder = onDisk;
    if (const QString install = folderOnDisk(record->installPath); !install.isEmpty()) {
        record->installPath = install;
    }
    // A folder made again at the path (the game reinstalled where it was) is the user's new one.
    const std::optional<QString> identity = identityOfOurFolderAt(*record, onDisk);
    if (!identity) {
        return endRecordOfAGoneFolder(
            downloadDir, journal, *record,
            QStringLiteral("the folder %1 they were moved from was made again").arg(record->folder));
    }
    // Known ours now by our placing still standing in it, the folder is known by its identity
    // alone once our files are out: recorded before anything is taken out.
    if (*identity != record->identity) {
        record->identity = *identity;
        if (!saveModJournal(downloadDir, journal)) {
            return false;
        }
    }
    removeStrayParts(*record);
    if (record->state == PlacedFolder::State::placed) {
        const std::optional<QDateTime> placingEnd = placingEndOf(record->installPath);
        QStringList stayed;
        const bool out =
            record->legacy ? removeModFile(record->folder) : takeOurFilesOut(downloadDir, *record, &stayed);
        if (!out || !removeModVersionFile(record->installPath)) {
            return false;
        }
        if (!record->legacy) {
            logWrittenWhilePlaced(*record, placingEnd, stayed);
        }
        record->state = PlacedFolder::State::restoring;
        if (!saveModJournal(downloadDir, journal)) {
            return false;
        }
    }
    return restoreItems(downloadDir, journal, folder) && dropRecord(downloadDir, journal, folder);
}

bool takeOutOwnFiles(const QString &downloadDir, ModJournal &journal, const QString &folder,
                     const QString &installPath, const QList<PlacedFile> &known) {
    const std::optional<PlacedFolder> moved = recordMovedTo(journal, folder);
    if (moved &&
        !endRecordOfAGoneFolder(
            downloadDir, journal, *moved,
            QStringLiteral("the folder %1 they were moved from is now %2").arg(moved->folder, folder))) {
        return false;
    }
    if (!holdsAModItem(folder)) {
        return true;
    }
    if (!moved && !holdsOurVersionFile(installPath)) {
        log.d(kModFilesTag, QStringLiteral("the mod's names in %1 are the user's: no record or version "
                                           "file of ours ties the folder to us")
                                .arg(folder));
        return true;
    }
    QStringList emptied;
    WindowsNameIndex names(folder);
    for (const PlacedFile &placed : known) {
        if (!isAtOrBelowAny(placed.name, modItemNames())) {
            continue;
        }
        for (const QString &name : names.variants(placed.name)) {
            QFile file(pathBelow(folder, name));
            if (!isOurs(folder, file.fileName(), placed.sha256)) {
                continue;
            }
            if (!file.remove()) {
                log.w(kModRepoTag, QStringLiteral("to delete %1/dxgi.dll error").arg(folder),
                      file.errorString());
                return false;
            }
            log.d(kModFilesTag, QStringLiteral("the mod's own %1 taken out").arg(file.fileName()));
            emptied.append(QFileInfo(file.fileName()).path());
        }
    }
    for (QString dir : emptied) {
        while (dir.startsWith(folder + QLatin1Char('/')) && QDir().rmdir(dir)) {
            dir = QFileInfo(dir).path();
        }
    }
    return true;
}

std::optional<ModJournal> openModJournal(const QString &downloadDir, bool *keptInRecovery) {
    // Listed before the journal is read: a placement writes its record before it makes its
    // stash, so a stash listed here that has a record is named in what is read next.
    const QStringList stashes = stashesOnDisk(downloadDir);
    std::optional<ModJournal> journal = loadModJournal(downloadDir);
    bool kept = false;
    if (!journal) {
        if (!setAside(downloadDir, kModJournalName, QStringLiteral("it cannot be read"))) {
            return std::nullopt;
        }
        journal = ModJournal{};
        kept = true;
    }
    for (const QString &stash : stashes) {
        if (!namedByARecord(*journal, stash)) {
            setAside(downloadDir, stash, QStringLiteral("no record of the placing journal names it"));
            kept = true;
        }
    }
    QDir(downloadDir).rmdir(kModStashFolder);
    if (keptInRecovery != nullptr) {
        *keptInRecovery = kept;
    }
    return journal;
}

bool keepInRecovery(const QString &downloadDir, const QString &folder, const QString &name) {
    return recover(downloadDir, folder, name);
}

} // namespace stelo
