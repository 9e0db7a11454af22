#pragma once

// A game's launch goes on after its mod was placed: the launcher may start the game's process
// seconds later, or minutes later when it first updates the game. An instance that starts in that
// time (the first one killed and started again) finds the record placed and no game running yet;
// settling it then would start the game without its mod. Such a record is left and checked again
// until its launch is over; a record left because its game ran is checked again until the game
// has ended, so that a start from the launcher meanwhile does not run with our files.

#include "manager/mod/mod_placement.h"
#include "win32/process_table.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace stelo {

// How long a launch may take to hand the game over to its launcher.
std::chrono::milliseconds launchTimeLimit();

// How long the launcher may take to start the game once it has it, as the game monitor waits.
std::chrono::milliseconds gameStartLimit();

// How often a record left for a running game is checked again.
std::chrono::milliseconds runningGameRecheck();

// Until when the record's launch may still be under way: a launch limit after its placing while
// that is younger than the limit; else, while the placing is younger than the game's start limit
// and its launcher's program runs in the prefix that placed it, a launch limit from now, at most
// until the start limit has passed. Nothing otherwise, and for a record whose placing time was
// not recorded or lies ahead of now (the clock was turned back): the run state alone decides for
// those, as before the time was recorded.
std::optional<qint64> launchUnderWayUntil(const PlacedFolder &record, qint64 nowMs,
                                          const win32::ProcessTable &processes);

// The start-up clean-up (see cleanupStalePlacements) by placedGameRunState from one look at the
// processes, leaving besides the records whose launch may still be under way, and naming the time
// to check the records left again.
StalePlacementCleanup cleanupAtStartUp(const QString &ownDataDir, qint64 nowMs);

struct LeftPlacementCheck {
    // A record as the start-up left it: a placing made since in its folder is another record.
    struct Record {
        QString downloadDir;
        QString folder;
        qint64 placedAtMs = 0;
        // Its game was seen running since: its launch is over.
        bool launched = false;
    };
    QList<Record> records;
    qint64 nowMs = 0;
};

// The check again of records left at start-up: each is settled unless its game runs, its state
// cannot be told or its launch may still be under way. Other records, a placing made since in the
// same folder among them, are not touched: that one belongs to a launch of this instance, which
// its own game end settles.
StalePlacementCleanup recheckLeftPlacements(const LeftPlacementCheck &check);

} // namespace stelo
