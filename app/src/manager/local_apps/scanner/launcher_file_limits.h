#pragma once

// Size limits of the files the launchers leave on disk. Real ones are a few KiB; a file far
// above its limit is damaged or hostile, and is skipped with a log line rather than read whole.

#include <QtGlobal>

namespace stelo::launcher_limits {

// A Steam app manifest (appmanifest_*.acf).
inline constexpr qint64 steamManifestBytes = qint64(4) << 20;
// Steam's list of library folders (libraryfolders.vdf).
inline constexpr qint64 steamLibraryFoldersBytes = qint64(16) << 20;
// Epic Games' list of installations (LauncherInstalled.dat).
inline constexpr qint64 epicInstallListBytes = qint64(4) << 20;
// One Epic Games manifest (*.item), all of them read in one scan, and how many are read.
inline constexpr qint64 epicManifestBytes = qint64(1) << 20;
inline constexpr qint64 epicManifestsBytes = qint64(64) << 20;
inline constexpr qsizetype epicManifestCount = 1024;
// The Vortia launcher's game list (vortia_list.json).
inline constexpr qint64 vortiaGameListBytes = qint64(4) << 20;

} // namespace stelo::launcher_limits
