#pragma once

// Taking a mod's files out of a game folder. Only the names the mod is known to place are
// touched, links are never followed, and the first error stops the removal so that the caller
// keeps the game's record and can try again.

#include <QString>
#include <QStringList>

namespace stelo {

// The names in a mod folder that the removal deletes, in its order.
QStringList modItemNames();

// Whether something stands in folder at one of the mod's names, in any case.
bool holdsAModItem(const QString &folder);

// Deletes dxgi.dll, dxgi.dll.bak, reshade-shaders and addon in the mod folder, in this order,
// each when it exists under its name in any case; stops at the first error. An empty folder text
// removes nothing.
bool removeModFile(const QString &folder);

// Deletes modVersion.st in the install folder when it exists. An empty path removes nothing.
bool removeModVersionFile(const QString &installPath);

} // namespace stelo
