import QtQuick
import Qt5Compat.GraphicalEffects
import Stelo

// The picture of a game card: the local cover, the network cover (through the engine's disk
// cache), the icon on a blurred copy of itself, or the placeholder, which also stands in while a
// cover loads and when a cover or an icon fails. Every picture is decoded off the UI thread, at
// the size it is shown.
Item {
    id: cover
    objectName: "gameCover"

    required property var game
    readonly property int kind: GameCardInfo.coverKind(game)
    readonly property url source: GameCardInfo.coverSource(game)
    // The icon's loading state, Image.Null while the card shows no icon.
    property int iconStatus: Image.Null
    readonly property bool showsPlaceholder: kind === GameCardInfo.Placeholder
                                             || (kind === GameCardInfo.Icon ? iconStatus === Image.Error
                                                                            : picture.status !== Image.Ready)

    Image {
        objectName: "coverPlaceholder"
        anchors.fill: parent
        visible: cover.showsPlaceholder
        asynchronous: true
        source: "qrc:/assets/images/ic_game_image_placeholder.png"
        sourceSize: Qt.size(width, height)
    }

    Image {
        id: picture
        objectName: "coverPicture"
        anchors.fill: parent
        visible: status === Image.Ready
        asynchronous: true
        source: cover.kind === GameCardInfo.LocalFile || cover.kind === GameCardInfo.Network ? cover.source : ""
        fillMode: cover.kind === GameCardInfo.LocalFile ? Image.Stretch : Image.PreserveAspectCrop
        sourceSize: Qt.size(width, height)
    }

    Loader {
        anchors.fill: parent
        active: cover.kind === GameCardInfo.Icon
        visible: cover.iconStatus !== Image.Error
        sourceComponent: Item {
            Image {
                anchors.fill: parent
                asynchronous: true
                source: "qrc:/assets/images/ic_native_icon_bg.png"
                sourceSize: Qt.size(width, height)
            }
            Image {
                id: iconFill
                anchors.fill: parent
                asynchronous: true
                source: cover.source
                sourceSize: Qt.size(width, height)
                fillMode: Image.PreserveAspectCrop
                visible: false
                onStatusChanged: cover.iconStatus = status
            }
            GaussianBlur {
                anchors.fill: parent
                source: iconFill
                deviation: 48
                radius: 96
                samples: 65
                opacity: 0.5
            }
            Image {
                objectName: "coverIcon"
                anchors.centerIn: parent
                width: Units.dp(56)
                height: Units.dp(56)
                asynchronous: true
                source: cover.source
                sourceSize: Qt.size(width, height)
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: Units.dp(56)
                        height: Units.dp(56)
                        radius: Units.dp(9)
                    }
                }
            }
        }
    }
}
