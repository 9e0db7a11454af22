#pragma once

// The file work of a game start and end, as it runs on the workers: plain values in, plain
// values out. Placing moves the user's own files that the mod would overwrite or the removal
// would delete into the game's mod download folder first, recording them in the placing
// journal; the removal puts them back.

#include "manager/mod/mod_journal.h"
#include "win32/process_table.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace stelo {

struct PlacementTarget {
    // The mod folder in the game ("" when the game has none).
    QString folder;
    QString installPath;
    QString exeName;
    // The launcher's number and the game's id there (LocalApp's platformType and appId).
    qint64 launcher = 0;
    QString launcherGameId{};
};

struct ModPlacementJob {
    QString gameId;
    QString archive;
    // The game's mod download folder, which holds the journal and the moved files.
    QString downloadDir;
    QList<PlacementTarget> targets;
    // When the placing runs, in milliseconds since the epoch, and on the boot-time clock of the
    // boot named (0 and "" where the boot cannot be told); recorded with each folder.
    qint64 placedAtMs = 0;
    qint64 placedAtBootMs = 0;
    QString bootId{};
};

// The "modCopy" worker: places the archive into every target folder; returns the folders that
// failed. What an earlier placing left in a folder is settled first; a folder that another game's
// placing holds is refused, and so is every folder of a placing whose records would not fit the
// journal, before anything moves.
QStringList placeModFiles(const ModPlacementJob &job);

// The "modTag" worker: writes the version file into every install path; returns those that
// failed.
QSet<QString> generatorModTagFile(const QStringList &installPaths, const QString &versionText);

// Settles the folder's record (see settleRecord): our unchanged files and the version file go,
// the user's moved files come back; a record whose folder cannot be seen stays, and the removal
// is not done. Without a record at the folder's path, the mod's own files go only where something
// ties the folder to us (see takeOutOwnFiles), then the version file; nothing is touched when
// another game's placing holds the folder. True when everything is done, also where the user's
// files went to the recovery folder on the way (a file in the way of their own, a record whose
// folder moved or was made again): the mod's files are out. Not when the journal could not be
// read or a stash no record names was found, whose files went to the recovery folder while the
// mod's files may be left.
bool removePlacedModFiles(const QString &downloadDir, const QString &folder, const QString &installPath);

// Whether a game runs, as far as the machine can tell.
enum class GameRunState { notRunning, running, unknown };

// A moment as a launch is timed: on the wall clock (what journals of earlier versions hold) and
// on the boot-time clock of the boot named (see win32/boot_clock.h), which holds across a step
// of the wall clock; bootMs 0 and bootId "" where the boot cannot be told.
struct LaunchTime {
    qint64 wallMs = 0;
    qint64 bootMs = 0;
    QString bootId{};
};

struct StalePlacementCleanup {
    int cleaned = 0;
    // The records left because their game runs or its state cannot be told.
    QList<PlacedFolder> left;
    // Those of them left because their game was seen running: their launch is over.
    QList<PlacedFolder> running;
    // Those of them left because the game's launch may still be under way.
    QList<PlacedFolder> launching;
    // When the records left are to be checked again (milliseconds on the boot-time clock; 0 when
    // none is).
    qint64 recheckAtMs = 0;
};

// At start-up: for every mod download folder below ownDataDir whose journal says files are
// placed, removes the mod files and puts the user's back, unless runState says the game runs or
// cannot tell.
StalePlacementCleanup
cleanupStalePlacements(const QString &ownDataDir,
                       const std::function<GameRunState(const PlacedFolder &)> &runState);

// The same for the records of one mod download folder. A placed record's runState is asked
// right before it would be settled, after the settles of the records before it.
StalePlacementCleanup cleanupPlacementsIn(const QString &downloadDir,
                                          const std::function<GameRunState(const PlacedFolder &)> &runState);

// The state of a record's game, by the processes of one pass over them. A process of any prefix
// that works in its mod folder or install path (see processRunStateAmong), or one of this prefix
// named as its program, says it runs; else a Steam game by its launcher's registry value, any
// other by its program name among the processes of this prefix; unknown when the record names
// neither.
GameRunState placedGameRunStateAmong(const win32::ProcessTable &processes, const PlacedFolder &record);
// The same from a pass of its own.
GameRunState placedGameRunState(const PlacedFolder &record);

// By HKCU Software\Valve\Steam\Apps\<appId> value Running, as the monitor reads it.
GameRunState steamGameRunState(const QString &appId);

// Whether a process of prefix (this one when "") whose program name (argv[0]'s last component)
// is exeName runs. A process of that name whose prefix cannot be read counts as running.
GameRunState programRunStateIn(const win32::ProcessTable &processes, const QString &exeName,
                               const QString &prefix);
// The same among the processes of this prefix, from a pass of its own.
GameRunState programRunState(const QString &exeName);

// The same, also counting a process of any prefix that works inside one of folders (host paths;
// empty ones are none): its program (argv[0] through its own prefix's drives), its working folder
// or a file it holds lies there. Wine links every prefix's Documents to the user's own, so an
// instance in another prefix shares our records and its game is one of them.
GameRunState processRunStateAmong(const win32::ProcessTable &processes, const QString &exeName,
                                  const QStringList &folders);
// The same from a pass of its own.
GameRunState processRunState(const QString &exeName, const QStringList &folders);

} // namespace stelo
