/*
 * Measures marquee text with Qt's font metrics and passes each measurement through
 * XFontTextScaler.
 */
#include "ui/widget/marquee_measure.h"

#include "ui/theme/x_font_text_scaler.h"

#include <QFontMetricsF>

namespace stelo {

MarqueeMeasure::MarqueeMeasure(QObject *parent)
    : QObject(parent) {}

qreal MarqueeMeasure::textWidth(const QString &text, const QFont &font) {
    return XFontTextScaler::scale(QFontMetricsF(font).horizontalAdvance(text));
}

bool MarqueeMeasure::overflows(qreal textWidth, qreal availableWidth) {
    // With margin 12, a text 190 wide in a box 200 wide overflows, since 190 > 188.
    return textWidth > availableWidth - margin;
}

qreal MarqueeMeasure::maxHeight(const QFont &font) {
    return XFontTextScaler::scale(QFontMetricsF(font).height()) + 2;
}

} // namespace stelo
