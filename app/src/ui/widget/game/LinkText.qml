import QtQuick
import Stelo

// An underlined text in its own colour, lightened while pointed at or pressed.
MouseGestureDetector {
    id: link

    property string text
    property textStyle textStyle: XTheme.fontMinorInfo(XColors.primary)

    signal clicked

    tapEnabled: true
    onTapped: link.clicked()
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Accessible.role: Accessible.Link
    Accessible.name: text

    Text {
        id: label
        text: link.text
        font.family: link.textStyle.family
        font.pixelSize: link.textStyle.pixelSizeAt(Units.scale)
        font.weight: link.textStyle.weight
        font.underline: true
        color: MouseStateColorExt.getColor(link.mouseState, link.textStyle.color, 0.5)
    }
}
