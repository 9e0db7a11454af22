/*
 * Derives hover and press colours by blending each channel of the colour toward 255.
 */
#include "ui/widget/mouse_state.h"

#include <algorithm>

namespace stelo {

MouseStateColorExt::MouseStateColorExt(QObject *parent)
    : QObject(parent) {}

QColor MouseStateColorExt::getColor(MouseState::Value state, QColor color, qreal step) {
    if (state == MouseState::normal) {
        return color;
    }
    // With step 0.1, hover blends 10 % and tap 20 %; on tap a channel of 100 becomes 100·0.8 +
    // 255·0.2 = 131.
    const qreal k = state == MouseState::hover ? step : 2 * step;
    const auto lighten = [k](int channel) {
        // The cast truncates, and min keeps a step above 1 from passing 255.
        return static_cast<int>(std::min(255.0, channel * (1 - k) + 255 * k));
    };
    const QRgb rgba = color.rgba();
    return QColor::fromRgba(
        qRgba(lighten(qRed(rgba)), lighten(qGreen(rgba)), lighten(qBlue(rgba)), lighten(qAlpha(rgba))));
}

} // namespace stelo
