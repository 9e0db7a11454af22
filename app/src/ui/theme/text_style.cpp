#include "ui/theme/text_style.h"

#include <algorithm>

namespace stelo {

QFont TextStyle::fontAt(qreal scale) const {
    QFont font(family);
    font.setPixelSize(std::max(1, qRound(pixelSizeAt(scale))));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

} // namespace stelo
