import QtQuick
import Stelo

// One choice of the format dialog: a picture, the format's name and, in a band at the bottom,
// what the format means.
MouseGestureDetector {
    id: tile

    property string picture
    property string title
    property string notice

    width: Units.dp(330)
    height: Units.dp(240)
    tapEnabled: true
    highlight: true
    Accessible.role: Accessible.Button
    Accessible.name: title

    Rectangle {
        width: tile.width
        height: tile.height
        radius: Units.dp(6)
        color: "#1AFFFFFF"

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: Units.dp(24)
            spacing: Units.dp(12)

            BrandSvgAsset {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Units.dp(68)
                height: Units.dp(68)
                path: tile.picture
            }

            StyledText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tile.title
                textStyle: XTheme.fontSubTitle()
            }
        }

        Item {
            anchors.bottom: parent.bottom
            width: parent.width
            height: Units.dp(84)

            StyledText {
                anchors.centerIn: parent
                width: parent.width - 2 * Units.dp(16)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: tile.notice
                textStyle: XTheme.fontMinorInfo()
            }
        }
    }
}
