#pragma once

// A game's launch goes on after its mod was placed: the launcher may start the game's process
// seconds later, or minutes later when it first updates the game. An instance that starts in that
// time (the first one killed and started again) finds the record placed and no game running yet;
// settling it then would start the game without its mod. Such a record is left and checked again
// until its launch is over; a record left because its game ran is checked again until the game
// has ended, so that a start from the launcher meanwhile does not run with our files.
//
// A look at the processes is a snapshot: a settle takes seconds, and a game started meanwhile
// works in a folder the snapshot saw unused. Every record is judged by a look taken after the
// last settle before it.

#include "manager/mod/mod_placement.h"
#include "win32/process_table.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace stelo {

// How long a launch may take to hand the game over to its launcher.
std::chrono::milliseconds launchTimeLimit();

// How long the launcher may take to start the game once it has it, as the game monitor waits.
std::chrono::milliseconds gameStartLimit();

// How often a record left for a running game is checked again.
std::chrono::milliseconds runningGameRecheck();

// How long a record left while its game's state cannot be told waits for its next check, once
// its placing is ageMs old (nothing when that is not known): as a running game's while the game
// may still start, then a quarter of its age, at most 10 minutes.
std::chrono::milliseconds unknownGameRecheck(std::optional<qint64> ageMs);

// The moment now on both clocks, with the wall clock given (see LaunchTime).
LaunchTime launchTimeNow(qint64 wallMs, qint64 bootMs);

// How long ago the record's placing ran, as of now: on the boot-time clock for a record placed
// in this boot, on the wall clock for one that recorded no boot (older journals). Nothing for a
// record placed in an earlier boot (no launch outlives it), without a time, or whose wall time
// lies ahead of now (the clock was turned back).
std::optional<qint64> placingAgeMs(const PlacedFolder &record, const LaunchTime &now);

// How much longer (in milliseconds from now) the record's launch may still be under way: until a
// launch limit after its placing; after that, while the placing is younger than the game's start
// limit and in the prefix that placed it the launcher's program runs or a "wine start" has not
// ended yet, a launch limit from now, at most until the start limit has passed. Nothing
// otherwise, and when the placing's age is not known: the run state alone decides then.
std::optional<qint64> launchUnderWayFor(const PlacedFolder &record, const LaunchTime &now,
                                        const win32::ProcessTable &processes);

// The run state of placed records' games for one check (see placedGameRunStateAmong). A record
// whose launch may be under way may run: it is kept with the time to check it again. A record
// whose game cannot be told (no program name, no launcher that says whether it runs) is settled
// once its launch is over and a whole look at the processes sees none in its folders. After a record judged
// not running (to be settled next), the next record is judged by a new look at the processes.
class LaunchWatch {
public:
    LaunchWatch(LaunchTime now, std::function<bool(const PlacedFolder &)> launched);

    GameRunState runState(const PlacedFolder &record);

    // Names in result the records it left for their launch, and when to check the records left
    // again: at the first launch's end, soon while any is left for its running game, later the
    // longer one's game cannot be told.
    void report(StalePlacementCleanup &result) const;

private:
    const win32::ProcessTable &processes();

    LaunchTime m_now;
    std::function<bool(const PlacedFolder &)> m_launched;
    std::optional<win32::ProcessTable> m_processes;
    QList<PlacedFolder> m_launching;
    std::optional<qint64> m_launchDueInMs;
};

// The start-up clean-up (see cleanupStalePlacements) by a LaunchWatch, leaving besides the
// records whose launch may still be under way, and naming the time to check the records left
// again.
StalePlacementCleanup cleanupAtStartUp(const QString &ownDataDir, const LaunchTime &now);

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
    LaunchTime now;
};

// The check again of records left at start-up: each is settled unless its game runs, its state
// cannot be told or its launch may still be under way. Other records, a placing made since in the
// same folder among them, are not touched: that one belongs to a launch of this instance, which
// its own game end settles.
StalePlacementCleanup recheckLeftPlacements(const LeftPlacementCheck &check);

} // namespace stelo
