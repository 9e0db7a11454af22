#include "ui/theme/x_theme.h"

#include "ui/theme/x_fonts.h"

namespace stelo {

XTheme::XTheme(QObject *parent)
    : QObject(parent) {}

TextStyle XTheme::fontPriorityTitle(QColor color) {
    return XFonts::t24(600, color);
}

TextStyle XTheme::fontSubTitle(QColor color) {
    return XFonts::t24(500, color);
}

TextStyle XTheme::fontInfo(QColor color) {
    return XFonts::t24(400, color);
}

TextStyle XTheme::fontSubPriorityInfo(QColor color) {
    return XFonts::t20(color, 600);
}

TextStyle XTheme::fontSubInfo(QColor color) {
    return XFonts::t20(color, 400);
}

TextStyle XTheme::fontMinorInfo(QColor color) {
    return XFonts::t18(color);
}

} // namespace stelo
