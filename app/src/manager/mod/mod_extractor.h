#pragma once

// Unpacking a mod archive into the mod folders of a game. The archive comes from the network
// and carries a DLL the game loads, so every entry name is checked before anything is written,
// and the archive is streamed from its file: memory does not grow with its size.

#include "manager/mod/mod_journal.h"
#include "utils/file/file_identity.h"
#include "utils/windows/windows_name_index.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace stelo {

struct ModArchiveEntry {
    // Relative name with "/" separators, without a trailing "/".
    QString name;
    bool isDir = false;
};

struct ModArchiveListing {
    // False when the archive cannot be opened or its directory cannot be decoded.
    bool readable = false;
    // False when an entry would leave its folder (or is a link) or names what Windows cannot hold
    // (also a name longer or deeper than a Windows folder holds), when the entries' sizes pass what
    // the archive may unpack to (a hundred times its size, at most 4 GiB), or when it holds more
    // entries than the placing journal can record (the listing then stops there); nothing may
    // then be written.
    bool safe = false;
    QList<ModArchiveEntry> entries;
    QString error;
    // The file that was listed; nothing when none could be opened.
    std::optional<FileIdentity> identity;
};

ModArchiveListing listModArchive(const QString &archive);

// The files of a safe archive with the hash of their unpacked bytes, in archive order; nothing
// when the archive has an unsafe entry, more entries than the journal can record, or entries that
// say they unpack to more than they may, or
// when it cannot be read whole or unpacks to more than its entries say (the file read is then
// deleted, as the extraction deletes it). The caller holds the mod files lock.
std::optional<QList<PlacedFile>> hashModArchive(const QString &archive);

// True when every entry, resolved in its case on disk through names (folder's index), stays
// inside folder also through the links that stand in it; one that would not is logged and
// nothing may be written into that folder.
bool entriesStayInside(WindowsNameIndex &names, const QString &folder, const QList<ModArchiveEntry> &entries);

// The lowest part number (see partName) at which nothing stands, in any case, beside any file of
// entries in names' folder: the number of the parts an unpacking into the folder writes, which
// its record names before the first is written. Nothing when every number is taken.
std::optional<int> freePartNumber(WindowsNameIndex &names, const QList<ModArchiveEntry> &entries);

// Writes every entry below each folder, matching names in their case on disk, each through the
// part of the folder's number in partNumbers (one is picked by freePartNumber where none is
// given), never over something standing at that name; returns the folders that failed. A folder
// that fails (a write error, an entry leading out through a link) keeps nothing this run wrote
// into it. An archive that cannot be read or decoded is deleted (the file read, never one renamed
// to its name since), fails every folder and leaves nothing written; so does one that unpacks to
// more than it may, counted as it is written into each folder. One with an unsafe entry fails
// every folder and nothing is written. The caller holds the mod files lock.
QSet<QString> extractModFilesIsolate(const QString &archive, const QStringList &folders,
                                     const QHash<QString, int> &partNumbers = {});

// Where an archive is judged unreadable and the file read is not removed yet; none is set
// otherwise. Tests put another file at its name there, as a download renaming into place would.
void setUnreadableArchiveHook(std::function<void(const QString &archive)> hook);

} // namespace stelo
