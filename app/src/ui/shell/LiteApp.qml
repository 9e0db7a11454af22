import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The lite edition's shell: designed for 1430x1300 and scaled with the window.
Page {
    id: app

    readonly property string frameTitle: "Stelo Lite"
    readonly property alias designScale: adapter.scale

    objectName: "LiteApp"

    ScreenAdapter {
        id: adapter
        designSize: Qt.size(1430, 1300)
        proportional: true
        fixedScale: 1
        windowSize: Qt.size(app.width, app.height)
    }

    Binding {
        target: Units
        property: "scale"
        value: adapter.scale
    }

    LiteMainPage {
        anchors.fill: parent
        designScale: app.designScale
    }
}
