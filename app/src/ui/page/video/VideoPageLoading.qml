import QtQuick
import Stelo

// The library while it loads: a picture turning once every 1500 ms over "Loading...".
Item {
    objectName: "videoPageLoading"

    Column {
        anchors.centerIn: parent
        spacing: Units.dp(16)

        TurningPicture {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 48
        }

        StyledText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: S.str_loading
            textStyle: XTheme.fontSubTitle()
        }
    }
}
