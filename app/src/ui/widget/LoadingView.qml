import QtQuick
import Stelo

// The loading view of the library pages: the turning loading picture (one turn in 1500 ms) over
// "Loading...". With `topMargin` it sits that far below the top, else centred.
Item {
    id: view

    property real topMargin: -1

    objectName: "loadingView"

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: view.topMargin < 0 ? parent.verticalCenter : undefined
        anchors.top: view.topMargin < 0 ? undefined : parent.top
        anchors.topMargin: Math.max(0, view.topMargin)
        spacing: Units.dp(12)

        TurningPicture {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 48
        }

        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: S.str_loading
            textStyle: XTheme.fontSubInfo()
        }
    }
}
