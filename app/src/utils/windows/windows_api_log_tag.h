#pragma once

// The log tag of the Windows API layer, shared by the files it spans.

#include <QString>

namespace stelo {

inline const QString kWindowsApiTag = QStringLiteral("windowsapi");

} // namespace stelo
