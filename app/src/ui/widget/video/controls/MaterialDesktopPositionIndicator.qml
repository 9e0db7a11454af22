import QtQuick
import Stelo

// "position / duration" in white.
Text {
    property alias player: indicatorState.player

    objectName: "positionIndicator"
    text: indicatorState.text
    color: "white"
    font.pixelSize: 12
    lineHeight: 1.0

    MaterialDesktopPositionIndicatorState {
        id: indicatorState
    }
}
