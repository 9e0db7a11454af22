import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The mute button with the volume slider that opens beside it while the pointer is over the group;
// the wheel steps the volume by 5.
Item {
    id: volumeButton

    property alias player: volumeState.player
    readonly property alias volumeState: volumeState

    objectName: "volumeButton"
    implicitWidth: row.width
    implicitHeight: muteButton.implicitHeight

    MaterialDesktopVolumeButtonState {
        id: volumeState
    }

    HoverHandler {
        cursorShape: Qt.BlankCursor
        onHoveredChanged: volumeState.hover = hovered
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.BlankCursor
        onWheel: wheel => volumeState.onWheel(-wheel.angleDelta.y)
    }

    Row {
        id: row
        height: parent.height

        Item {
            width: 4
            height: 1
        }

        VideoControlButton {
            id: muteButton
            objectName: "muteButton"
            Accessible.name: "mute"
            anchors.verticalCenter: parent.verticalCenter
            iconSize: MaterialDesktopVideoControlsThemeData.volumeIconSize
            onClicked: volumeState.pressMute()

            Repeater {
                model: ["volume_off", "volume_down", "volume_up"]

                SvgAsset {
                    required property string modelData
                    anchors.fill: parent
                    path: "images/ic_player_" + modelData + ".svg"
                    opacity: volumeState.icon === modelData ? 1 : 0

                    Behavior on opacity {
                        NumberAnimation {
                            duration: MaterialDesktopVideoControlsThemeData.volumeBarTransitionDuration
                        }
                    }
                }
            }
        }

        Item {
            id: panel
            objectName: "volumePanel"
            width: volumeState.hover ? 82 : 12
            height: parent.height
            opacity: volumeState.hover ? 1 : 0
            clip: true

            Behavior on width {
                NumberAnimation {
                    duration: MaterialDesktopVideoControlsThemeData.volumeBarTransitionDuration
                }
            }
            Behavior on opacity {
                NumberAnimation {
                    duration: MaterialDesktopVideoControlsThemeData.volumeBarTransitionDuration
                }
            }

            Slider {
                id: slider
                objectName: "volumeSlider"
                Accessible.name: "volume"
                x: 12
                width: 52
                height: parent.height
                padding: 0
                // The controls keep the keys: Left and Right seek after a click here too.
                focusPolicy: Qt.NoFocus
                from: 0
                to: 100
                value: Math.max(0, Math.min(100, volumeState.volume))
                onMoved: volumeState.changeSlider(value)

                background: Item {
                    // The track spans the whole box, no insets at the sides.
                    x: slider.leftPadding
                    y: slider.topPadding + (slider.availableHeight - height) / 2
                    width: slider.availableWidth
                    height: MaterialDesktopVideoControlsThemeData.volumeBarTrackHeight

                    Rectangle {
                        anchors.fill: parent
                        color: MaterialDesktopVideoControlsThemeData.volumeBarColor
                    }

                    Rectangle {
                        width: slider.visualPosition * parent.width
                        height: parent.height
                        color: MaterialDesktopVideoControlsThemeData.volumeBarActiveColor
                    }
                }

                handle: Rectangle {
                    x: slider.leftPadding + slider.visualPosition * slider.availableWidth - width / 2
                    y: slider.topPadding + (slider.availableHeight - height) / 2
                    width: MaterialDesktopVideoControlsThemeData.volumeBarThumbSize
                    height: width
                    radius: width / 2
                    color: MaterialDesktopVideoControlsThemeData.volumeBarActiveColor
                }

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    cursorShape: Qt.BlankCursor
                }
            }
        }
    }
}
