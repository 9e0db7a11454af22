#pragma once

// The largest launcher files the scanners read. The launchers write a few KB; a file far larger
// is damaged or hostile, and reading it whole would stall the scan and exhaust memory, so it is
// skipped with a log line.

#include <QtGlobal>

namespace stelo {

inline constexpr qint64 kEpicInstallListMaxBytes = 4 * 1024 * 1024;
inline constexpr qint64 kEpicManifestMaxBytes = 4 * 1024 * 1024;
inline constexpr qint64 kVortiaGameListMaxBytes = 4 * 1024 * 1024;

} // namespace stelo
