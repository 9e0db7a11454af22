#pragma once

// The log tag of the update manager, shared by the files it spans.

#include <QString>

namespace stelo {

inline const QString kSteloOtaTag = QStringLiteral("SteloOta");

} // namespace stelo
