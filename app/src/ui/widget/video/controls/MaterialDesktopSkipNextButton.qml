import QtQuick
import Stelo

// The next item of the playlist; nothing while the playlist has fewer than two items.
Item {
    id: skip

    property MaterialDesktopVideoControlsState controlsState: null
    readonly property bool shown: controlsState !== null && controlsState.player !== null
                                  && controlsState.player.count >= 2

    objectName: "skipNextButton"
    implicitWidth: shown ? button.implicitWidth : 0
    implicitHeight: shown ? button.implicitHeight : 0

    VideoControlButton {
        id: button
        visible: skip.shown
        icon: "images/ic_player_skip_next.svg"
        Accessible.name: "next"
        onClicked: skip.controlsState.next()
    }
}
