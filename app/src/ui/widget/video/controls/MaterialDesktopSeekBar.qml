import QtQuick
import Stelo

// The seek bar: the track with the hovered, buffered and played parts; a press and drag seeks
// where the pointer is released. Each part ends on a whole pixel of the screen: the played part of
// a long video then grows only when it reaches the next pixel, not with every picture, so the bars
// are not drawn again for each picture (with z on, each such drawing is a new layer for the eyes).
Item {
    id: seekBar

    property alias player: barState.player
    readonly property alias barState: barState
    readonly property real trackWidth: width - 2 * MaterialDesktopVideoControlsThemeData.seekBarMargin

    // The width of fraction of the track, in whole pixels of the screen.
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
