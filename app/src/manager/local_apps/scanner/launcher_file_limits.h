#pragma once

// Size limits of the files the launchers leave on disk. Real ones are a few KiB; a file far
// above its limit is damaged or hostile, and is skipped with a log line rather than read whole.

#include <QtGlobal>

namespace stelo::launcher_limits {

// A Steam app manifest (appmanifest_*.acf).
inline constexpr qint64 steamManifestBytes = qint64(4) << 20;
// Steam's list of library folders (libraryfolders.vdf).
inline constexpr qint64 steamLibraryFoldersBytes = qint64(16) << 20;

} // namespace stelo::launcher_limits
