import QtQuick
import Qt5Compat.GraphicalEffects
import Stelo

// One video of a section: its thumbnail (or a placeholder) with the 2D/3D badge, glowing while
// the pointer is over it, and its name in capitals, scrolling while hovered when it does not fit.
MouseGestureDetector {
    id: card

    required property var media
    readonly property bool hasThumbnail: (media.videoThumbnailPath || "").length > 0
    // The name's text keeps its size at any scale, so at a small one it needs more than the cell
    // leaves under the picture and ends below the cell.
    readonly property real overhang: cardName.y + cardName.height - height

    signal open
    signal contextMenu(Item item, point position)

    width: Units.dp(354)
    height: Units.dp(232)
    tapEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: media.name
    onTapped: open()
    onSecondaryTapped: (localPosition, globalPosition) => contextMenu(card, localPosition)

    RectangularGlow {
        objectName: "cardGlow"
        anchors.fill: picture
        visible: card.mouseState !== MouseState.Normal
        glowRadius: Units.dp(7)
        spread: 0.3
        cornerRadius: Units.dp(16) + glowRadius
        color: "#33FFFFFF"
    }

    Item {
        id: picture
        objectName: "cardPicture"
        width: Units.dp(354)
        height: Units.dp(199)
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: picture.width
                height: picture.height
                radius: Units.dp(16)
            }
        }

        Image {
            id: thumbnail
            objectName: "cardThumbnail"
            anchors.fill: parent
            visible: status === Image.Ready
            source: card.hasThumbnail ? "file://" + card.media.videoThumbnailPath : ""
            fillMode: Image.Stretch
            asynchronous: true
        }

        Rectangle {
            objectName: "cardPlaceholder"
            anchors.fill: parent
            // Also for a thumbnail that cannot be read.
            visible: thumbnail.status !== Image.Ready
            color: "#FF1E1E1E"

            SvgAsset {
                anchors.centerIn: parent
                width: Units.dp(80)
                height: Units.dp(80)
                path: "images/ic_image_placeholder.svg"
            }
        }

        BrandSvgAsset {
            objectName: "cardBadge"
            anchors.top: parent.top
            anchors.topMargin: Units.dp(12)
            anchors.right: parent.right
            anchors.rightMargin: Units.dp(12)
            width: Units.dp(49)
            height: Units.dp(28)
            path: card.media.is3D === true ? "images/ic_video_card_3d.svg" : "images/ic_video_card_2d.svg"
        }
    }

    MaybeMarqueeText {
        id: cardName
        objectName: "cardName"
        anchors.top: picture.bottom
        width: Units.dp(354)
        height: Math.max(implicitHeight, card.height - picture.height)
        text: card.media.name.toUpperCase()
        textStyle: XFonts.tBarlowCondensedBold(22)
        scroll: card.hovered && !card.pressed
    }
}
