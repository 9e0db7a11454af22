import QtQuick
import Stelo

// The 2D/3D switch: z on or off, drawn for side-by-side 3D or for 2D turned into 3D.
MouseGestureDetector {
    id: button

    property alias player: zState.player
    readonly property alias zState: zState

    objectName: "zContainerButton"
    Accessible.name: "2D/3D"
    tapEnabled: true
    cursorShape: Qt.BlankCursor
    implicitWidth: Units.dp(zState.pictureSize.width + 16)
    implicitHeight: Units.dp(zState.pictureSize.height + 16)
    onTapped: zState.toggle()

    MaterialDesktopZContainerButtonState {
        id: zState
    }

    Rectangle {
        anchors.fill: parent
        radius: Units.dp(8)
        color: MouseStateColorExt.getColor(button.mouseState, "#00FFFFFF")

        SvgAsset {
            objectName: "zPicture"
            anchors.fill: parent
            anchors.margins: Units.dp(8)
            path: zState.picture
        }
    }
}
