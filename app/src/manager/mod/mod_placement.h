#pragma once

// The file work of a game start and end, as it runs on the workers: plain values in, plain
// values out. Placing moves the user's own files that the mod would overwrite or the removal
// would delete into the game's mod download folder first, recording them in the placing
// journal; the removal puts them back.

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
};

struct ModPlacementJob {
    QString gameId;
    QString archive;
    // The game's mod download folder, which holds the journal and the moved files.
    QString downloadDir;
    QList<PlacementTarget> targets;
};

// The "modCopy" worker: places the archive into every target folder; returns the folders that
// failed. What an earlier placing left in a folder is settled first; a folder that another game's
// placing holds is refused.
QStringList placeModFiles(const ModPlacementJob &job);

// The "modTag" worker: writes the version file into every install path; returns those that
// failed.
QSet<QString> generatorModTagFile(const QStringList &installPaths, const QString &versionText);

// Settles the folder's record (see settleRecord): our unchanged files and the version file go,
// the user's moved files come back. Without a journal record the folder holds none of our files,
// so only the version file is removed, unless another game's placing holds the folder. True when
// everything is done.
bool removePlacedModFiles(const QString &downloadDir, const QString &folder, const QString &installPath);

// At start-up: for every mod download folder below ownDataDir whose journal says files are
// placed and whose game is not running, removes the mod files and puts the user's back.
// Returns the number of folders cleaned.
int cleanupStalePlacements(const QString &ownDataDir,
                           const std::function<bool(const QString &exeName)> &isRunning);

// True when a process whose program name (argv[0]'s last component) is exeName runs.
bool isProgramRunning(const QString &exeName);

} // namespace stelo
