import QtQuick
import Stelo

// The loading picture turning clockwise, one turn every 1500 ms, while `running`.
Image {
    id: picture

    property real size: 32
    property bool running: true

    objectName: "turningPicture"
    width: Units.dp(size)
    height: Units.dp(size)
    source: "qrc:/assets/images/ic_loading_2.png"
    sourceSize: Qt.size(width, height)

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1500
        loops: Animation.Infinite
        running: picture.running && picture.visible
    }
}
