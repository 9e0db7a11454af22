import QtQuick
import Stelo

// How wide the widest of `texts` is in `textStyle` at the current scale, so that a menu is as
// wide as its longest entry in every language.
FontMetrics {
    id: metrics

    property list<string> texts
    property textStyle textStyle: XFonts.t18()
    // Follows the texts and, through the font, the scale.
    readonly property real widest: (metrics.font, texts.reduce((width, text) => Math.max(width, metrics.advanceWidth(text)), 0))

    font: textStyle.fontAt(Units.scale)
}
