#pragma once

// A game's recommended 3D settings file: downloaded beside its mod, copied into the folder the
// game reads its settings from, and the outcome kept as the row's configStateCode. Paths come
// from the mod list, so they are kept inside their base folders.

#include "utils/struct/local_app.h"
#include "utils/struct/pair.h"
#include "utils/struct/stelo_game_dao.h"

#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace stelo {

using GamePair = Pair<SteloGameDao, LocalApp>;

// configStateCode values.
enum ConfigStateCode : qint64 {
    configCopied = 0,
    configNoPath = 1,
    configMissingDestDir = 2,
    configFileDownloadFailed = 3,
    configCopyFailed = 4,
};

inline const QString kConfigCopySeparator = QStringLiteral("||||");

// The base folder of a configPathType (1 the install folder, 2 local, 3 roaming, 4 Documents,
// 5 LocalLow, 6 the profile, 7 the system drive); nothing for any other kind.
std::optional<QString> configBaseFolder(std::optional<qint64> pathType,
                                        const std::optional<QString> &installPath);

// Base folder joined with configRelativePath, matched in its case on disk; nothing when either is
// missing or the relative path is absolute, has a drive, is UNC or leaves the base folder.
std::optional<QString> gameConfigDestFilePath(const GamePair &pair);

// mod_<gameId>/<platformType>_<platformGameId>/<last segment of configRelativePath> in the own
// data folder, whose folder it creates; nothing unless both names are plain names.
std::optional<QString> gameConfigStorePath(const SteloGameDao &row);

// Downloads configUrl to the stored copy (through "<store>.tmp"); true when there is nothing to
// download or the copy is in place. The file is written into the game's settings, so when the
// list names its md5 (hex, any case) a download that does not match is thrown away and the
// earlier copy stays.
QCoro::Task<bool> downloadConfig(QNetworkAccessManager *network, SteloGameDao row, QString md5,
                                 std::chrono::milliseconds inactivityTimeout);

// The "gameConfig" worker: copies each "src||||dst" text, replacing dst atomically; returns the
// texts that failed. The first copy into a destination keeps the user's own file there aside, in
// the game's mod folder, and a copy whose user's file could not be kept aside is not made. A copy
// that is refused (a folder or a read-only file at dst) or fails leaves no record of it, so the
// user's file there stays theirs. A link the user made at dst is kept as a link and replaced by
// the copy, never written through. A destination of the game kept earlier that no copy names any
// more gets the user's file back. Parts that a crash inside a copy left beside dst go.
QStringList copyGameConfigTexts(const QStringList &copies);

// When a game's mod is removed: puts every user's configuration file (or link) kept aside for the
// rows' games back in its place and forgets it, on the "gameConfig" worker, and deletes the parts
// that a crash inside a copy left beside each recorded destination. A destination that
// another game's copy still holds stays for that game, which then puts the user's file back at
// its own removal. Gives the rows whose game has a file that could not be put back; it stays
// kept, also after the row is gone, and a later removal of the game tries again.
QCoro::Task<QList<SteloGameDao>> restoreUserConfigFiles(QList<SteloGameDao> rows);

// Checks and copies the configuration file of each pair whose row uses one; returns the pairs
// with their rows' configStateCode set, in the given order, and leaves the others out.
QCoro::Task<QList<GamePair>> copyGameConfigFiles(QList<GamePair> pairs);

struct ConfigReconfigure {
    // The pair's row with its new configStateCode (and, after a good update download, the list's
    // configVersion and configUrl).
    SteloGameDao row;
    bool copied = false;
};

// The file work of reconfiguring one game. With listRow (an update) the list's file (of md5
// listMd5, "" unchecked) is downloaded first and its version and address are taken over only
// when that succeeded; after the pause the stored copy is copied again.
QCoro::Task<ConfigReconfigure> reconfigureGame(QNetworkAccessManager *network, GamePair pair,
                                               std::optional<SteloGameDao> listRow, QString listMd5,
                                               std::chrono::milliseconds pause,
                                               std::chrono::milliseconds inactivityTimeout);

} // namespace stelo
