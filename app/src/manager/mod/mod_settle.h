#pragma once

// Ending a folder's placing record, the one way every path takes (the removal at game end, the
// clean-up at start-up, a placement finding an earlier record): whatever stands in the folder
// that we did not put there, or put there and the user changed since, is the user's and is
// never deleted.

#include "manager/mod/mod_journal.h"

#include <QList>
#include <QString>

#include <optional>

namespace stelo {

// Takes our unchanged files out of folder (unless they are out already), deletes the parts a
// crash left beside the record's names, and puts the user's moved files back. Where something
// the user put or changed stands at the name of a moved file, it goes to the recovery folder
// beside the journal first, and the log says where; a file we placed that changed while the game
// ran goes there too, wherever it stands, never over a copy kept earlier. What was written
// into the folders we created, or at the folder's top, while the mod was in and is no file of its
// archive stays, and the log names it. A record whose folder cannot be seen (a drive not mounted)
// changes nothing and stays with its stash until the folder is seen again or found elsewhere. A
// folder at the path whose birth time is not the recorded one and in which our placing no longer
// stands (the game reinstalled where it was) is the user's new folder and is not touched: the
// record ends with its stash kept in the recovery folder. The record goes when all is done; true
// then.
bool settleRecord(const QString &downloadDir, ModJournal &journal, const QString &folder);

// Deletes the mod's own files from a folder that no record names at its path, where something
// ties the folder to us: a record of this game whose folder moved here (its identity on disk,
// birth time included, is the recorded one; that record ends and its stash is kept in the
// recovery folder), or our version file in installPath. There, a file at or below one of the
// mod's names whose bytes are those of a known file of that name (what the archive places, what a
// record says it placed) is ours, and folders this leaves empty go too. Without a tie such files
// are the user's own copy and stay. True when every file of ours is gone.
bool takeOutOwnFiles(const QString &downloadDir, ModJournal &journal, const QString &folder,
                     const QString &installPath, const QList<PlacedFile> &known);

// The journal of a download folder, once whatever no readable record names is set aside, each at
// a name of its own in the recovery folder and logged: a journal that cannot be read (its bytes
// kept for support), and every stash folder no record names (its journal was damaged, or deleted
// to get going), so that the user's files in it are found there and a new stash never lands on it.
// Nothing when a journal that cannot be read cannot be moved aside either. keptInRecovery (when
// given) says whether anything was set aside.
std::optional<ModJournal> openModJournal(const QString &downloadDir, bool *keptInRecovery = nullptr);

// Moves what stands at name in folder into the download folder's recovery folder and logs where.
bool keepInRecovery(const QString &downloadDir, const QString &folder, const QString &name);

// "recovered" below the download folder.
inline const QString kModRecoveryName = QStringLiteral("recovered");
// The folder below it that holds the copies of placed files that changed while their game ran:
// the first under the name we placed it as, each later one of that name numbered ("dxgi.2.dll").
inline const QString kModLatestRecoveryName = QStringLiteral("latest");

} // namespace stelo
