import QtQuick
import Stelo

// The video surface of the player page: the player's picture through the video filter, and above
// it the controls with the drawn pointer, both drawn for each eye while z is on.
Item {
    id: body

    // The video as a map: id, is3D, videoWidth, videoHeight, spliceType ("half" or "full").
    required property var media
    // The player (the one of PlayerManager unless told otherwise).
    property var player: PlayerManager.player
    property int viewWidth: width
    property int viewHeight: height
    // The controls laid over the picture.
    property Component controls

    WindowsVideoBodyState {
        id: bodyState
        media: body.media
        player: body.player
        viewWidth: body.viewWidth
        viewHeight: body.viewHeight
    }

    Video3d {
        anchors.fill: parent
        controller: bodyState.controller
        player: body.player
        controls: Component {
            ZRoot {
                CustomCursorPage {
                    anchors.fill: parent

                    Loader {
                        anchors.fill: parent
                        sourceComponent: body.controls
                    }
                }
            }
        }
    }
}
