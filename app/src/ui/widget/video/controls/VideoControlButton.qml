import QtQuick
import Stelo

// An icon button of the player's bars: white icon, no ink of its own, no system pointer.
Item {
    id: button

    property string icon
    property real iconSize: MaterialDesktopVideoControlsThemeData.buttonBarButtonSize
    default property alias content: holder.data

    signal clicked

    implicitWidth: iconSize + 16
    implicitHeight: iconSize + 16

    SvgAsset {
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        path: button.icon
        visible: button.icon.length > 0
    }

    Item {
        id: holder
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.BlankCursor
        onClicked: button.clicked()
    }
}
