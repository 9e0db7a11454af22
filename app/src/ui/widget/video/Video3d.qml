import QtQuick
import Stelo

// The video view: the output's texture fitted inside on black, the subtitles, and the controls
// above them. While the view shows its player the display stays awake when it plays, and the
// player pauses when the application is paused or quits.
Item {
    id: view

    property VideoController controller
    property alias player: viewState.player
    property Component controls
    // Space kept free under the subtitles; the controls raise them above their bottom bar.
    property real subtitleBottomInset: MaterialDesktopVideoControlsThemeData.subtitleBottomInset

    Video3dState {
        id: viewState
    }

    VideoTexture {
        id: picture
        objectName: "videoTexture"
        anchors.fill: parent
        textureId: view.controller ? view.controller.textureId : -1
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: MaterialDesktopVideoControlsThemeData.subtitleSideInset
        anchors.rightMargin: MaterialDesktopVideoControlsThemeData.subtitleSideInset
        anchors.bottomMargin: view.subtitleBottomInset

        Rectangle {
            anchors.fill: subtitle
            anchors.leftMargin: (subtitle.width - subtitle.contentWidth) / 2
            anchors.rightMargin: anchors.leftMargin
            visible: subtitle.visible
            color: "#AA000000"
        }

        Text {
            id: subtitle
            objectName: "videoSubtitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: text.length > 0
            text: viewState.player ? viewState.player.subtitle : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "white"
            font.pixelSize: 32
            font.weight: 400
            lineHeight: 1.4
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: view.controls
    }
}
