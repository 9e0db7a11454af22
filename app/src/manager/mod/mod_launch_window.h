#pragma once

// A game's launch goes on after its mod was placed: the launcher may start the game's process
// seconds later. An instance that starts in that time (the first one killed and started again)
// finds the record placed and no game running yet; settling it then would start the game without
// its mod. Such a record is left and checked again once the launch's time has passed.

#include "manager/mod/mod_placement.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace stelo {

// How long a launch may take to hand the game over to its launcher.
std::chrono::milliseconds launchTimeLimit();

// Until when the record's launch may still be under way: a limit after its placing while that
// is younger than the limit, else, when launcherCounts, a limit from now while its launcher's
// program runs in the prefix that placed it; nothing otherwise, and for a record whose placing
// time was not recorded or lies ahead of now (the clock was turned back): the run state alone
// decides for those, as before the time was recorded.
std::optional<qint64> launchUnderWayUntil(const PlacedFolder &record, qint64 nowMs, bool launcherCounts);

// The start-up clean-up (see cleanupStalePlacements) by placedGameRunState, leaving besides the
// records whose launch may still be under way, and naming them with the time to check them again.
StalePlacementCleanup cleanupAtStartUp(const QString &ownDataDir, qint64 nowMs);

struct LaunchRecheck {
    // A record as the start-up left it: a placing made since in its folder is another record.
    struct Record {
        QString downloadDir;
        QString folder;
        qint64 placedAtMs = 0;
    };
    QList<Record> records;
    qint64 nowMs = 0;
};

// The check again of records left while their launch was under way: each is settled unless its
// game runs or its state cannot be told. The launcher's program no longer counts, so a check comes
// to an end. Other records, a placing made since in the same folder among them, are not touched:
// that one belongs to a launch of this instance, which its own game end settles.
StalePlacementCleanup recheckLaunches(const LaunchRecheck &recheck);

} // namespace stelo
