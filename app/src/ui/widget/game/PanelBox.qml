import QtQuick
import Stelo

// A titled panel of the game pages: the title, a gap of 16 units and a dark rounded box around
// the content; the whole panel inset 36 units left and right and 12 units top and bottom.
Item {
    id: panel

    property string title
    default property alias content: boxColumn.data

    implicitHeight: column.implicitHeight + 2 * Units.dp(12)

    Column {
        id: column
        x: Units.dp(36)
        y: Units.dp(12)
        width: panel.width - 2 * Units.dp(36)
        spacing: Units.dp(16)

        StyledText {
            text: panel.title
            textStyle: XTheme.fontInfo()
        }
        Rectangle {
            objectName: "panelBox"
            width: parent.width
            height: boxColumn.implicitHeight + 2 * Units.dp(40)
            radius: Units.dp(6)
            color: "#FF212121"

            Column {
                id: boxColumn
                x: Units.dp(24)
                y: Units.dp(40)
                width: parent.width - 2 * Units.dp(24)
            }
        }
    }
}
