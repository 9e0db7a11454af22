import QtQuick
import Stelo

// One choice of the format dialog: a picture, the format's name and, under it, what the format
// means. Some languages need four lines for the notice: it gets all the room between the name and
// the tile's foot, centred in it, with lines set a little closer than the font's own spacing; a
// notice longer still ends in an ellipsis inside the tile.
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
            id: heading
            anchors.horizontalCenter: parent.horizontalCenter
            y: Units.dp(16)
            spacing: Units.dp(8)

            BrandSvgAsset {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Units.dp(68)
                height: Units.dp(68)
                path: tile.picture
            }

            StyledText {
                objectName: "videoFormatTileTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: tile.title
                textStyle: XTheme.fontSubTitle()
            }
        }

        StyledText {
            objectName: "videoFormatNotice"
            x: Units.dp(16)
            y: heading.y + heading.height + Units.dp(6)
            width: parent.width - 2 * Units.dp(16)
            height: parent.height - y - Units.dp(6)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            lineHeight: 0.85
            elide: Text.ElideRight
            text: tile.notice
            textStyle: XTheme.fontMinorInfo()
        }
    }
}
