#pragma once

// Text measurement that ignores the desktop's text-size setting: a size stays the size it is.
// The marquee text measures its overflow through it.

#include <QtGlobal>

namespace stelo {

class XFontTextScaler {
public:
    static constexpr qreal textScaleFactor = 1.0;
    static constexpr qreal scale(qreal size) { return size * textScaleFactor; }
};

} // namespace stelo
