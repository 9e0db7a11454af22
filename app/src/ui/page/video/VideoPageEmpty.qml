import QtQuick
import Stelo

// The library without videos: a picture and "No videos available"; the header above stays, so
// the first video is added from here.
Item {
    objectName: "videoPageEmpty"

    Column {
        anchors.centerIn: parent
        spacing: Units.dp(16)

        SvgAsset {
            objectName: "emptyPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Units.dp(100)
            height: Units.dp(100)
            path: "images/ic_empty.svg"
        }

        StyledText {
            objectName: "emptyText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: S.str_no_videos
            textStyle: XTheme.fontSubTitle()
        }
    }
}
