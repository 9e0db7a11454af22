#pragma once

// The log tag of the video pages, shared by the files they span.

#include <QString>

namespace stelo {

inline const QString kVideoPageTag = QStringLiteral("VideoPage");

} // namespace stelo
