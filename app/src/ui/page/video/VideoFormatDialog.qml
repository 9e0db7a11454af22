import QtQuick
import Stelo

// Asks for the format of a picked video: a 2D tile and a 3D (side-by-side) tile. A tile emits
// `chosen` and closes the dialog; every closing emits `closed`. A tap beside the panel closes it.
Item {
    id: formatDialog

    readonly property alias showing: dialog.showing
    readonly property alias dialog: dialog

    signal chosen(bool is3D)
    signal closed

    function show() {
        dialog.content = panel;
        dialog.show(true);
    }

    BaseDialog {
        id: dialog
        onShowingChanged: {
            if (!showing)
                formatDialog.closed();
        }
    }

    Component {
        id: panel

        BlurredPanel {
            objectName: "videoFormatPanel"
            width: Units.dp(860)
            height: Math.max(Units.dp(332), column.implicitHeight)
            blurSource: dialog.blurSource

            Column {
                id: column
                width: parent.width

                Item {
                    width: parent.width
                    height: Units.dp(72)

                    StyledText {
                        objectName: "videoFormatTitle"
                        x: Units.dp(24)
                        anchors.verticalCenter: parent.verticalCenter
                        text: S.str_select_video_format
                        textStyle: XTheme.fontSubTitle()
                    }

                    MouseGestureDetector {
                        objectName: "videoFormatClose"
                        anchors.right: parent.right
                        anchors.rightMargin: Units.dp(16)
                        anchors.verticalCenter: parent.verticalCenter
                        width: Units.dp(32)
                        height: Units.dp(32)
                        highlight: true
                        tapEnabled: true
                        Accessible.role: Accessible.Button
                        Accessible.name: "close"
                        onTapped: dialog.dismiss()

                        SvgAsset {
                            anchors.fill: parent
                            path: "images/ic_close.svg"
                        }
                    }
                }

                Rectangle {
                    width: parent.width
                    height: 1
                    color: "#1AFFFFFF"
                }

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    topPadding: Units.dp(24)
                    bottomPadding: Units.dp(24)
                    spacing: Units.dp(40)

                    VideoFormatTile {
                        objectName: "videoFormat2D"
                        picture: "images/ic_img_2d.svg"
                        title: S.str_2d_video
                        notice: S.str_2d_to_3d_notice
                        onTapped: {
                            formatDialog.chosen(false);
                            dialog.dismiss();
                        }
                    }

                    VideoFormatTile {
                        objectName: "videoFormat3D"
                        picture: "images/ic_img_3d.svg"
                        title: S.str_3d_video_sbs
                        notice: S.str_sbs_format_only_notice
                        onTapped: {
                            formatDialog.chosen(true);
                            dialog.dismiss();
                        }
                    }
                }
            }
        }
    }
}
