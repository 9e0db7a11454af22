import QtQuick
import Stelo

// The full-screen player: black with a progress circle until the 2D-to-3D engine's load has
// ended (loaded or not) and the player is made, then the player.
Item {
    id: page

    required property var playList
    required property int startIndex
    property SteloRouter router: null

    objectName: "VideoPlayerPage"

    VideoPlayerPageState {
        id: pageState
    }

    Rectangle {
        objectName: "videoLoadingPage"
        anchors.fill: parent
        color: "black"
        visible: !pageState.loadEnded

        VideoSpinner {
            anchors.centerIn: parent
            color: "#00FFFF"
        }
    }

    Loader {
        anchors.fill: parent
        active: pageState.loadEnded
        sourceComponent: VideoBodyPage {
            playList: page.playList
            startIndex: page.startIndex
            router: page.router
        }
    }
}
