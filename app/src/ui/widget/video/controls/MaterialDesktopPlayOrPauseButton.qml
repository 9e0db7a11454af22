import QtQuick
import Stelo

// Play or pause: the symbol turns into pause while the player plays.
VideoControlButton {
    id: button

    property MaterialDesktopVideoControlsState controlsState: null
    // 0 shows play, 1 pause.
    property real progress: controlsState && controlsState.player && controlsState.player.playing ? 1 : 0

    objectName: "playOrPauseButton"
    Accessible.name: "play or pause"
    onClicked: if (controlsState) controlsState.playOrPause()

    Behavior on progress {
        NumberAnimation {
            duration: 200
        }
    }

    SvgAsset {
        anchors.fill: parent
        path: "images/ic_player_play.svg"
        opacity: 1 - button.progress
    }

    SvgAsset {
        anchors.fill: parent
        path: "images/ic_player_pause.svg"
        opacity: button.progress
    }
}
