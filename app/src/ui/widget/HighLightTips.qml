import QtQuick
import Qt5Compat.GraphicalEffects
import Stelo

// A small coloured label chip; with `marker` a spur at its lower left (the chip's lower left
// corner is then square). Text in `textStyle`, else the sub-priority info role in `textColor`.
// A text wider than `maxWidth` (pixels, spur included) ends in an ellipsis inside the chip.
Row {
    id: tips

    property string text
    property color backgroundColor: XColors.primary
    property color textColor: XColors.onPrimary
    property bool marker: false
    property var textStyle
    property real maxWidth: Infinity
    readonly property real boxPadding: Units.dp(4)
    readonly property real spurWidth: marker ? Units.dp(5) + spacing : 0
    // The width the whole text needs.
    readonly property real naturalWidth: label.implicitWidth + 2 * boxPadding + spurWidth

    // The spur overlaps the chip by one unit.
    spacing: -Units.dp(1)

    Item {
        visible: tips.marker
        anchors.bottom: parent.bottom
        width: Units.dp(5)
        height: Units.dp(5)

        SvgAsset {
            id: spur
            anchors.fill: parent
            path: "images/ic_triangle_2.svg"
            visible: false
        }
        ColorOverlay {
            anchors.fill: parent
            source: spur
            color: tips.backgroundColor
        }
    }

    Rectangle {
        objectName: "tipsBox"
        anchors.bottom: parent.bottom
        width: label.width + 2 * tips.boxPadding
        height: label.implicitHeight + 2 * tips.boxPadding
        radius: Units.dp(4)
        color: tips.backgroundColor

        Rectangle {
            visible: tips.marker
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            width: parent.radius
            height: parent.radius
            color: tips.backgroundColor
        }

        StyledText {
            id: label
            objectName: "tipsText"
            anchors.centerIn: parent
            width: Math.max(0, Math.min(implicitWidth, tips.maxWidth - tips.spurWidth - 2 * tips.boxPadding))
            elide: Text.ElideRight
            text: tips.text
            textStyle: tips.textStyle !== undefined ? tips.textStyle : XTheme.fontSubPriorityInfo(tips.textColor)
        }
    }
}
