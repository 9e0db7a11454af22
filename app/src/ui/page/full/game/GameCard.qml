import QtQuick
import Qt5Compat.GraphicalEffects
import Stelo

// One game of the library: the cover (greyed while the game is not installed) with the 3D label
// and the launcher badge, and the name under it. A tap opens the game's detail page.
MouseGestureDetector {
    id: card

    required property var game
    readonly property bool lit: card.mouseState !== MouseState.Normal
    // The name's text keeps its size at any scale, so at a small one it ends below the cell.
    readonly property real overhang: gameName.y + gameName.height - height

    signal open(string location)

    tapEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: game.name
    onTapped: card.open(GameCardInfo.detailLocation(game))

    // A card is kept while the grid scrolls and is handed another game: each game it shows is built.
    Component.onCompleted: logBuild()
    onGameChanged: logBuild()

    function logBuild() {
        Log.v("GamePage", "_buildNativeGameWithImage app:" + game.name + " image:" + game.coverImageUrl);
        Log.d("GamePage", "_buildImageWidget " + game.name + " " + game.platform + " " + game.modState);
    }

    RectangularGlow {
        anchors.fill: coverBox
        visible: card.lit
        glowRadius: Units.dp(7)
        spread: 0.3
        color: "#33FFFFFF"
        cornerRadius: coverBox.radius + glowRadius
    }

    Rectangle {
        id: coverBox
        objectName: "coverBox"
        width: Units.dp(190)
        height: Units.dp(285)
        radius: Units.dp(6)
        // Only the rim, which holds the rounded corners' soft edge; the fill inside it is drawn
        // apart and left out under an opaque cover, since a software renderer pays for every pixel
        // of a blended box in every frame.
        color: "transparent"
        border.width: radius
        border.color: GameCardInfo.boxColor
        // A network cover comes whole and is rounded and greyed here; the cover provider makes
        // every other picture rounded and grey already, which keeps the effects' costly passes
        // off those cards.
        readonly property bool effects: GameCardInfo.coverKind(card.game) === GameCardInfo.Network
        layer.enabled: card.visible && effects
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: coverBox.width
                height: coverBox.height
                radius: coverBox.radius
            }
        }

        Rectangle {
            objectName: "coverFill"
            anchors.fill: parent
            // Inside the rim's soft inner edge and clear of the rounded corners.
            anchors.margins: coverBox.radius / 2
            color: GameCardInfo.boxColor
            antialiasing: false
            visible: !(coverLoader.item && coverLoader.item.opaque)
        }

        Loader {
            id: coverLoader
            objectName: "coverLoader"
            anchors.fill: parent
            active: card.visible
            sourceComponent: coverBox.effects && GameCardInfo.grey(card.game) ? greyCover : plainCover
        }

        SvgAsset {
            objectName: "label3D"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: Units.dp(12)
            width: Units.dp(48)
            height: Units.dp(28)
            path: "images/ic_label_3d.svg"
            visible: GameCardInfo.label3D(card.game)
        }

        Image {
            objectName: "platformBadge"
            readonly property string asset: GameCardInfo.platformBadge(card.game)
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: Units.dp(12)
            width: Units.dp(28)
            height: Units.dp(28)
            visible: asset.length > 0
            asynchronous: true
            source: asset.length > 0 ? "qrc:/assets/" + asset : ""
            sourceSize: Qt.size(width, height)
            smooth: true
        }
    }

    Component {
        id: plainCover
        GameCover {
            game: card.game
            pictureSize: Qt.size(coverBox.width, coverBox.height)
        }
    }

    // Greyed through its own layer, not as the source of an effect beside it: a source is hidden,
    // and a picture that shows itself once loaded inside a hidden item is never drawn again there.
    Component {
        id: greyCover
        GameCover {
            game: card.game
            pictureSize: Qt.size(coverBox.width, coverBox.height)
            layer.enabled: true
            layer.effect: Desaturate {
                objectName: "greyCover"
                desaturation: 1
            }
        }
    }

    MaybeMarqueeText {
        id: gameName
        objectName: "gameName"
        anchors.top: coverBox.bottom
        anchors.topMargin: Units.dp(12)
        width: Units.dp(189)
        text: card.game.name.toUpperCase()
        textStyle: XFonts.tBarlowCondensedBold(22)
        scroll: card.hovered && !card.pressed
    }
}
