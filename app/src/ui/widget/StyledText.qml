import QtQuick
import Stelo

// A text in one of the theme's styles (XFonts, XTheme); follows the screen adaptation's scale.
Text {
    property textStyle textStyle: XFonts.t14()

    font: textStyle.fontAt(Units.scale)
    color: textStyle.color
}
