#pragma once

// File operations inside a game folder that never act through a symbolic link leading out of
// it: the game folder belongs to the user, and the mod's names come from a downloaded archive.

#include <QString>

namespace stelo {

// True when path, with every symbolic link resolved as far as it exists, lies in base or below.
bool isInsideFolder(const QString &base, const QString &path);

// Creates folder and its missing parents when that stays inside base; true when it exists as a
// folder inside base afterwards.
bool ensureFolderInside(const QString &base, const QString &folder);

// Deletes a file, a link (not its target) or a folder with everything in it, never following a
// link. True when nothing is left at path.
bool removePathNoFollow(const QString &path, QString *error);

// Moves a file or folder, also across file systems (copied without following links, then
// deleted). The target must not exist.
bool movePath(const QString &from, const QString &to, QString *error);

// True when something (also a dangling link) stands at path.
bool pathExists(const QString &path);

} // namespace stelo
