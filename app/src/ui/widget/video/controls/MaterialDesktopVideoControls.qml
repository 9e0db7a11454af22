import QtQuick
import QtQuick.Layouts
import Stelo

// The player's desktop controls over the video: the top bar, the seek bar and the bottom bar fade
// in when the pointer moves and out three seconds after it stops; a press toggles playback, a
// vertical drag steps the volume, and the keys drive the player. The system pointer is hidden:
// the drawn one shows for both eyes.
FocusScope {
    id: controls

    property alias player: controlsState.player
    // What the top bar shows.
    property Component topBarContent
    readonly property alias controlsState: controlsState
    readonly property alias bars: bars

    objectName: "videoControls"
    focus: true

    MaterialDesktopVideoControlsState {
        id: controlsState
    }

    // The subtitles of the enclosing video view stay above the bottom bar while the bars show.
    readonly property Item videoView: {
        let view = controls.parent;
        while (view && view.subtitleBottomInset === undefined)
            view = view.parent;
        return view;
    }
    Binding {
        when: controls.videoView !== null
        target: controls.videoView
        property: "subtitleBottomInset"
        value: controlsState.subtitleBottomInset
    }

    Keys.onPressed: event => {
        event.accepted = controlsState.onKey(event.key, event.modifiers);
    }

    HoverHandler {
        // The scene repeats hover events at a still pointer while the picture changes: only a
        // movement counts.
        property point lastPosition: Qt.point(-1, -1)

        cursorShape: Qt.BlankCursor
        onHoveredChanged: hovered ? controlsState.onEnter() : controlsState.onExit()
        onPointChanged: {
            const position = point.position;
            if (!hovered || pressArea.pressed || (position.x === lastPosition.x && position.y === lastPosition.y))
                return;
            lastPosition = position;
            controlsState.onHover();
        }
    }

    // Presses and vertical drags on the parts of the controls that no button takes.
    MouseArea {
        id: pressArea
        anchors.fill: parent
        cursorShape: Qt.BlankCursor
        property real lastY: 0
        property bool dragging: false

        onPressed: mouse => {
            lastY = mouse.y;
            dragging = false;
            controlsState.onTapDown(mouse.y, height);
        }
        onPositionChanged: mouse => {
            const dy = mouse.y - lastY;
            if (!dragging && Math.abs(dy) < Qt.styleHints.startDragDistance)
                return;
            dragging = true;
            lastY = mouse.y;
            controlsState.onVerticalDragUpdate(dy);
        }
    }

    Item {
        id: bars
        objectName: "videoControlsBars"
        anchors.fill: parent
        opacity: controlsState.visible ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: MaterialDesktopVideoControlsThemeData.controlsTransitionDuration
                easing.type: Easing.InOutQuad
                onRunningChanged: if (!running) controlsState.onFadeEnded()
            }
        }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: MaterialDesktopVideoControlsThemeData.shadingColor }
                GradientStop { position: 0.2; color: "transparent" }
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1.0; color: MaterialDesktopVideoControlsThemeData.shadingColor }
            }
        }

        Loader {
            anchors.fill: parent
            active: controlsState.mount
            sourceComponent: ColumnLayout {
                spacing: 0

                Loader {
                    objectName: "videoTopBar"
                    Layout.fillWidth: true
                    Layout.preferredHeight: MaterialDesktopVideoControlsThemeData.barHeight
                    sourceComponent: controls.topBarContent
                    clip: true
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }

                MaterialDesktopSeekBar {
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    player: controlsState.player
                    transform: Translate { y: MaterialDesktopVideoControlsThemeData.barMargin }
                    z: 1
                    onSeekStarted: controlsState.onSeekStart()
                    onSeekEnded: controlsState.onSeekEnd()
                }

                Item {
                    objectName: "videoBottomBar"
                    Layout.fillWidth: true
                    Layout.preferredHeight: MaterialDesktopVideoControlsThemeData.barHeight

                    Row {
                        x: MaterialDesktopVideoControlsThemeData.barMargin
                        height: parent.height

                        MaterialDesktopSkipPreviousButton {
                            anchors.verticalCenter: parent.verticalCenter
                            controlsState: controls.controlsState
                        }
                        MaterialDesktopPlayOrPauseButton {
                            anchors.verticalCenter: parent.verticalCenter
                            controlsState: controls.controlsState
                        }
                        MaterialDesktopSkipNextButton {
                            anchors.verticalCenter: parent.verticalCenter
                            controlsState: controls.controlsState
                        }
                        MaterialDesktopZContainerButton {
                            anchors.verticalCenter: parent.verticalCenter
                            player: controlsState.player
                        }
                        MaterialDesktopVolumeButton {
                            anchors.verticalCenter: parent.verticalCenter
                            player: controlsState.player
                        }
                        MaterialDesktopPositionIndicator {
                            anchors.verticalCenter: parent.verticalCenter
                            player: controlsState.player
                        }
                    }
                }
            }
        }
    }

    // Shown while the player waits for data, whether the bars show or not.
    VideoSpinner {
        objectName: "videoBuffering"
        anchors.centerIn: parent
        opacity: controlsState.buffering ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: MaterialDesktopVideoControlsThemeData.controlsTransitionDuration
            }
        }
    }

    Component.onCompleted: forceActiveFocus()
}
