#pragma once

// What the Epic Games and Vortia scanners do alike with a game found in launcher data: its
// Windows paths become host paths, its executable gives the file name and the icon, and its id
// goes into the launcher's address.

#include <QString>

#include <optional>

namespace stelo {

// A Windows path from launcher data as a host path inside the prefix; "" for a path without a
// drive, which names no place a launcher installs to.
QString launcherHostPath(const QString &windowsPath);

// The executable's file name as the launchers' peers match it: the first "<name>.exe" in the
// path (".exe" in lower case only), or "" when there is none.
QString exeBaseName(const QString &path);

// addressTemplate with its first "%1" replaced by id, inserted as read.
QString launchAddress(const QString &addressTemplate, const QString &id);

struct LauncherIcon {
    QString path;
    bool smallIcon = true;
};

// Extracts the icon of the executable (a host path) and writes it, possibly empty, as
// "<name>.ico" into the own data sub-folder, replacing an earlier file. The file name is made
// safe, with fallback (the game's id) where name gives none. Nothing when the file cannot be
// written; the reason goes to *error.
std::optional<LauncherIcon> writeLauncherIcon(const QString &subFolder, const QString &name,
                                              const QString &fallback, const QString &exePath,
                                              QString *error);

} // namespace stelo
