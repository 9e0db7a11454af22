import QtQuick
import Stelo

// A chip of a tab row: its title and, when `count` is not negative, " (count)"; filled with the
// brand colour while selected. At least 160 units wide, 48 high.
MouseGestureDetector {
    id: chip

    property string title
    property int count: -1
    property bool selected: false
    readonly property string label: count >= 0 ? title + " (" + count + ")" : title

    tapEnabled: true
    highlight: true
    implicitHeight: Units.dp(48)
    implicitWidth: Math.max(Units.dp(160), labelText.implicitWidth + 2 * Units.dp(24))
    Accessible.role: Accessible.Button
    Accessible.name: label

    Rectangle {
        objectName: "chipBackground"
        width: chip.width
        height: chip.height
        radius: Units.dp(6)
        color: chip.selected ? XColors.primary : "#1AFFFFFF"

        StyledText {
            id: labelText
            objectName: "chipLabel"
            anchors.centerIn: parent
            text: chip.label
            textStyle: chip.selected ? XTheme.fontPriorityTitle(XColors.onPrimary) : XTheme.fontSubTitle()
        }
    }
}
