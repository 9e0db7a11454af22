#include "ui/theme/x_fonts.h"

namespace stelo {
namespace {

TextStyle style(qreal size, bool scaled, int weight, QColor color) {
    TextStyle result;
    result.size = size;
    result.scaled = scaled;
    result.weight = weight;
    result.color = color;
    return result;
}

// The styles that may carry an underline draw it in the text colour.
TextStyle decorated(TextStyle result) {
    result.decorationColor = result.color;
    return result;
}

} // namespace

XFonts::XFonts(QObject *parent)
    : QObject(parent) {}

TextStyle XFonts::t(qreal size, QColor color) {
    return style(size, false, 600, color);
}

TextStyle XFonts::t14() {
    return style(14, true, QFont::Normal, Qt::white);
}

TextStyle XFonts::t18(QColor color) {
    return decorated(style(18, true, 400, color));
}

TextStyle XFonts::t20(QColor color, int fontWeight) {
    return decorated(style(20, true, fontWeight, color));
}

TextStyle XFonts::t24(int weight, QColor color) {
    return style(24, true, weight, color);
}

TextStyle XFonts::t28() {
    return style(28, true, 600, Qt::white);
}

TextStyle XFonts::t30(QColor color, int fontWeight) {
    return style(30, true, fontWeight, color);
}

TextStyle XFonts::t40(QColor color) {
    return style(40, true, 700, color);
}

TextStyle XFonts::tBarlowCondensedBold(qreal size, QColor color) {
    TextStyle result = style(size, false, 700, color);
    result.family = QStringLiteral("BarlowCondensed-Bold");
    return result;
}

} // namespace stelo
