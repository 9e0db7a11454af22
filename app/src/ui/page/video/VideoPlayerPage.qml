import QtQuick
import Stelo

// The full-screen video player page.
PlaceholderPage {
    required property var playList
    required property int startIndex

    objectName: "VideoPlayerPage"
    title: "VideoPlayerPage " + startIndex + " / " + playList.length
}
