import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The full edition's shell around the main page and its branches; drawn at 0.6 of its design.
Page {
    id: app

    required property SteloRouter router
    readonly property string frameTitle: "Stelo"
    readonly property alias designScale: adapter.scale

    objectName: "FullApp"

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

    FullMainPage {
        anchors.fill: parent
        router: app.router
        designScale: app.designScale
    }
}
