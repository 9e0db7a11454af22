#pragma once

// Placing a game's mod files at game start and taking them out again, with the file work on
// workers ("modCopy" unpacks, "modTag" writes the version file, "modRemove" removes and puts the
// user's files back), so the event loop stays free. Pairs are (stored row, installed game).

#include "manager/mod/game_config_files.h"
#include "manager/mod/mod_placement.h"

#include <QCoroTask>
#include <QList>

#include <functional>

namespace stelo {

// The mod folder of a pair: "" when there is none, nothing when the mod list's path is invalid.
std::optional<QString> modPathOf(const GamePair &pair);

// Unpacks the game's archive into the pairs' mod folders and writes the version file of each
// pair that did not fail; a pair whose version file cannot be written is taken back and fails
// too. Returns the failed pairs. placedAt is recorded with each folder.
QCoro::Task<QList<GamePair>> copyModFilesForMod(qint64 version, qint64 gameId, QList<GamePair> pairs,
                                                LaunchTime placedAt);

// Groups the pairs by game and places every group side by side; installedVersion gives a game's
// installed mod version. Returns the failed pairs, group after group.
QCoro::Task<QList<GamePair>> checkGameModFiles(QList<GamePair> pairs,
                                               std::function<qint64(qint64 gameId)> installedVersion,
                                               LaunchTime placedAt);

// Removes the mod files and version file of each pair, one after another, putting the user's
// moved files back; returns, per pair, whether everything was removed.
QCoro::Task<QList<bool>> removeModFilesOfPairs(QList<GamePair> pairs);

struct GameEndRemoval {
    // Per pair, whether everything was removed; not for a pair whose files were left.
    QList<bool> removed;
    // The records left because their game still runs or cannot be told, and when to check them
    // again.
    StalePlacementCleanup left;
};

// The removal at a game's end (the monitor saw it end; its launch is over): each pair's files go
// as removeModFilesOfPairs takes them, unless its folder's record is judged, right before, by a
// fresh look at the processes as the start-up judges it (see LaunchWatch), and its game still
// runs there (another copy of it) or cannot be told.
QCoro::Task<GameEndRemoval> removeModFilesAtGameEnd(QList<GamePair> pairs, LaunchTime now);

// Start-up: takes placed mod files out of the folders of games that do not run any more; the
// games that run (or may), or whose launch may still be under way, keep theirs (see
// cleanupAtStartUp).
QCoro::Task<StalePlacementCleanup> cleanupStaleModFiles(LaunchTime now);

// Checks again records the start-up left (see recheckLeftPlacements); launched are those among
// them whose game was seen running since.
QCoro::Task<StalePlacementCleanup> recheckLeftModFiles(QList<PlacedFolder> records,
                                                       QList<PlacedFolder> launched, LaunchTime now);

// Whether files of the game are placed for a run that goes on (or may): a new version of its mod
// then leaves them to the removal at the game's end.
QCoro::Task<bool> placedForRunningGame(qint64 gameId);

} // namespace stelo
