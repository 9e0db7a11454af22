#pragma once

// The placing journal of one game, kept in its mod download folder. It is written before any
// file of the game folder is touched and says, per mod folder, which of the user's own files
// were moved aside and where the whole copy of each is, and whether our files are in place, so
// that the user's files come back after the removal and a crash at any step settles at the next
// start without losing one.

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace stelo {

inline const QString kModJournalName = QStringLiteral("placement.json");
// The folder below the download folder that holds the records' stashes ("displaced/<n>").
inline const QString kModStashFolder = QStringLiteral("displaced");

// The game a record's files were placed for, as the launcher and the monitor know it, so that a
// start-up can tell whether it still runs and hand it to the monitor.
struct PlacedGame {
    qint64 gameId = 0;
    // The library's launcher number (3 Steam, 4 Epic Games, 5 Vortia; 0 unknown).
    qint64 launcher = 0;
    // The game's id on its launcher (a Steam app id).
    QString launcherGameId{};

    bool operator==(const PlacedGame &) const = default;
};

// A file we put into a mod folder, by its name in the archive and the SHA-256 of its bytes (hex).
struct PlacedFile {
    QString name;
    QString sha256;

    bool operator==(const PlacedFile &) const = default;
};

struct PlacedFolder {
    // displacing: the user's files are being moved aside, none of ours is in the folder yet;
    // placed: ours may be in the folder; restoring: ours are gone, the user's are moving back.
    enum class State { displacing, placed, restoring };

    State state = State::displacing;
    QString folder;
    QString installPath;
    // The game's executable name, to tell at start-up whether it still runs.
    QString exeName;
    // The folder holding the moved files, relative to the download folder.
    QString stash;
    // Paths relative to folder (in their case on disk) that are moved into stash.
    QStringList items;
    // The items whose whole copy is in stash: the one to keep when both places hold something.
    // Every other item is whole in folder when something stands there.
    QStringList stashed;
    // Empty in journals written before it was recorded.
    PlacedGame game{};
    // The folder's identity on disk (see folderIdentityOf), taken when the record is made and
    // again once our first write has landed in the folder (an overlay copies it up then, with a
    // new birth time): what knows the folder again once it moved. Empty in journals written
    // before it was recorded.
    QString identity{};
    // When the placing ran (milliseconds since the epoch) and the prefix of the instance that
    // placed it, so that a start in the first moments of the game's launch leaves it; 0 and ""
    // in journals written before they were recorded.
    qint64 placedAtMs = 0;
    QString prefix{};
    // The same moment on the boot-time clock and the boot it counts in: the launch's time
    // measured there holds across a step of the wall clock and a restart of the application. 0
    // and "" in journals written before they were recorded, or where the boot cannot be told.
    qint64 placedAtBootMs = 0;
    QString bootId{};

    // What we put into the folder, written before the first file goes in: only a file that still
    // has its recorded bytes is ours to delete, and only an archive folder we created, once
    // empty. A journal from before these were recorded has none (legacy): its removal deletes
    // the mod's fixed names as that journal's code did.
    QList<PlacedFile> placedFiles{};
    QStringList placedDirs{};
    bool legacy = false;
    // The number of the parts ("<name>.<n>.part") that the placing writes its files to before
    // renaming them into place, recorded before the first is written: while it is recorded, a
    // part of that number beside a placed name is what a crash left of ours. -1 once the files
    // are in, and in journals written before it was recorded.
    int partNumber = -1;

    bool operator==(const PlacedFolder &) const = default;
};

struct ModJournal {
    QList<PlacedFolder> folders;

    // The record of a folder, whose name is compared as Windows compares names.
    PlacedFolder *find(const QString &folder);
    // A stash name that no record uses and nothing in downloadDir stands at: a stash left by a
    // journal that is gone is never written into.
    QString freeStash(const QString &downloadDir) const;
};

// The journal of a download folder; an empty one when there is none. A journal that cannot be
// decoded gives nothing.
std::optional<ModJournal> loadModJournal(const QString &downloadDir);

// Whether the journal can be written: it stays within the size that loadModJournal reads.
bool modJournalFits(const ModJournal &journal);

// The most files one record can name within the size the journal is read back to: each is written
// as ["<name>","<SHA-256 in hex>"], with a name of one character at least.
qsizetype modJournalMostFiles();

// How many moves of a pass over count items one write of the journal records. Each write holds
// every item, so a write per move would cost the square of the items; a pass writes the journal
// at most kModJournalWritesPerPass times, and a crash leaves at most one batch unrecorded.
inline constexpr qsizetype kModJournalWritesPerPass = 16;
inline qsizetype modJournalBatch(qsizetype count) {
    return std::max<qsizetype>(1, (count + kModJournalWritesPerPass - 1) / kModJournalWritesPerPass);
}

// Replaces the journal atomically; an empty journal deletes the file. A journal that does not
// fit is not written: false.
bool saveModJournal(const QString &downloadDir, const ModJournal &journal);

} // namespace stelo
