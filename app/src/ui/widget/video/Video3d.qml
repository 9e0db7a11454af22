import QtQuick
import Stelo

// The video view: the output's texture fitted inside on black, with the controls above it.
Item {
    id: view

    property VideoController controller
    property Component controls

    VideoTexture {
        id: picture
        objectName: "videoTexture"
        anchors.fill: parent
        textureId: view.controller ? view.controller.textureId : -1
    }

    Loader {
        anchors.fill: parent
        sourceComponent: view.controls
    }
}
