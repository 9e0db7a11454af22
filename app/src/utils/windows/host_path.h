#pragma once

// Paths reach the Windows calls either as Windows paths or as host paths the application made
// itself in its own folders (which are in the prefix); both end up as a host path here.

#include "win32/paths.h"

#include <QString>

namespace stelo {

// The host path of path, "" when it names no place in the prefix.
inline QString hostPath(const QString &path) {
    return QString::fromStdString(win32::toHostPathKeepingPrefix(path.toStdString()));
}

} // namespace stelo
