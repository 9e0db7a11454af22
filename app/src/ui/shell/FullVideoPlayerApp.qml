import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The full-screen video player's shell: maximise, go full screen after 500 ms, and show the player
// once that is done (black until then).
Page {
    id: app

    required property var playList
    required property int startIndex
    property SteloRouter router: null
    readonly property string frameTitle: "Video Player"
    readonly property alias designScale: adapter.scale

    objectName: "FullVideoPlayerApp"

    ScreenAdapter {
        id: adapter
        designSize: Qt.size(1920, 1080)
        proportional: false
        fixedScale: 0.6
        windowSize: Qt.size(app.width, app.height)
    }

    Binding {
        target: Units
        property: "scale"
        value: adapter.scale
    }

    FullScreenSequence {
        id: sequence
        window: app.Window.window
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: !sequence.finished
    }

    Loader {
        anchors.fill: parent
        active: sequence.finished
        sourceComponent: VideoPlayerPage {
            playList: app.playList
            startIndex: app.startIndex
            router: app.router
        }
    }

    Component.onCompleted: sequence.start()
}
