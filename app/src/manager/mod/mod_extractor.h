#pragma once

// Unpacking a mod archive into the mod folders of a game. The archive comes from the network
// and carries a DLL the game loads, so every entry name is checked before anything is written,
// and the archive is streamed from its file: memory does not grow with its size.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace stelo {

struct ModArchiveEntry {
    // Relative name with "/" separators, without a trailing "/".
    QString name;
    bool isDir = false;
};

struct ModArchiveListing {
    // False when the archive cannot be opened or its directory cannot be decoded.
    bool readable = false;
    // False when an entry would leave its folder (or is a link); nothing may then be written.
    bool safe = false;
    QList<ModArchiveEntry> entries;
    QString error;
};

ModArchiveListing listModArchive(const QString &archive);

// Writes every entry below each folder; returns the folders that failed. A write error fails
// only its folder. An archive that cannot be read or decoded is deleted and fails every folder;
// one with an unsafe entry fails every folder and nothing is written.
QSet<QString> extractModFilesIsolate(const QString &archive, const QStringList &folders);

} // namespace stelo
