import QtQuick
import Stelo

// The seek bar: the track with the hovered, buffered and played parts; a press and drag seeks
// where the pointer is released. Each part is a whole number of screen pixels wide: the played
// part of a long video then grows only by whole pixels, not with every picture, so the bars are
// not drawn again for each picture (with z on, the bars are drawn into a layer that both eyes'
// halves show, and each change redraws that layer).
Item {
    id: seekBar

    property alias player: barState.player
    readonly property alias barState: barState
    readonly property real trackWidth: width - 2 * MaterialDesktopVideoControlsThemeData.seekBarMargin

    // A fraction of the track, rounded to whole screen pixels.
    function partWidth(fraction) {
        const ratio = Screen.devicePixelRatio;
        return Math.round(track.width * fraction * ratio) / ratio;
    }

    signal seekStarted
    signal seekEnded

    objectName: "seekBar"
    implicitHeight: MaterialDesktopVideoControlsThemeData.seekBarContainerHeight

    MaterialDesktopSeekBarState {
        id: barState
        onSeekStarted: seekBar.seekStarted()
        onSeekEnded: seekBar.seekEnded()
    }

    MouseArea {
        id: area
        x: MaterialDesktopVideoControlsThemeData.seekBarMargin
        width: seekBar.trackWidth
        height: parent.height
        hoverEnabled: true
        cursorShape: Qt.BlankCursor
        onEntered: barState.onEnter(mouseX, width)
        onExited: barState.onExit()
        onPositionChanged: mouse => {
            if (pressed)
                barState.onPointerMove(mouse.x, width);
            else
                barState.onHover(mouse.x, width);
        }
        onPressed: barState.onPointerDown()
        onReleased: barState.onPointerUp()

        Rectangle {
            id: track
            objectName: "seekTrack"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: barState.hover ? MaterialDesktopVideoControlsThemeData.seekBarHoverHeight
                                   : MaterialDesktopVideoControlsThemeData.seekBarHeight
            color: MaterialDesktopVideoControlsThemeData.seekBarColor

            Behavior on height {
                NumberAnimation {
                    duration: MaterialDesktopVideoControlsThemeData.seekBarTransitionDuration
                }
            }

            Rectangle {
                objectName: "seekHoverFill"
                width: seekBar.partWidth(barState.slider)
                height: parent.height
                color: MaterialDesktopVideoControlsThemeData.seekBarColor
            }

            Rectangle {
                objectName: "seekBufferFill"
                width: seekBar.partWidth(barState.bufferPercent)
                height: parent.height
                color: MaterialDesktopVideoControlsThemeData.seekBarColor
            }

            Rectangle {
                objectName: "seekPlayedFill"
                width: seekBar.partWidth(barState.click ? barState.slider : barState.positionPercent)
                height: parent.height
                color: MaterialDesktopVideoControlsThemeData.seekBarPositionColor
            }
        }
    }
}
