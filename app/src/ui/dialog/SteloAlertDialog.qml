import QtQuick
import Stelo

// The standard confirmation: `message` with Confirm and Cancel. Confirm emits `confirm`, Cancel
// and the close icon emit `cancel`; neither closes the dialog, the handlers call `dismiss()`. A
// click beside the panel closes it without either.
Item {
    id: alert

    property string message
    readonly property alias showing: dialog.showing
    readonly property alias dialog: dialog

    signal confirm
    signal cancel

    function show() {
        dialog.content = panel;
        dialog.show();
    }

    function dismiss() {
        dialog.dismiss();
    }

    BaseDialog {
        id: dialog
    }

    Component {
        id: panel

        BlurredPanel {
            objectName: "alertPanel"
            width: Units.dp(900)
            height: Math.max(Units.dp(332), column.implicitHeight)
            blurSource: dialog.blurSource

            Column {
                id: column
                width: parent.width

                Item {
                    width: parent.width
                    height: Units.dp(72)

                    MouseGestureDetector {
                        objectName: "alertClose"
                        anchors.right: parent.right
                        anchors.rightMargin: Units.dp(16)
                        anchors.verticalCenter: parent.verticalCenter
                        width: Units.dp(40)
                        height: Units.dp(40)
                        highlight: true
                        tapEnabled: true
                        Accessible.role: Accessible.Button
                        Accessible.name: "close"
                        onTapped: alert.cancel()

                        SvgAsset {
                            x: Units.dp(4)
                            y: Units.dp(4)
                            width: Units.dp(32)
                            height: Units.dp(32)
                            path: "images/ic_close.svg"
                        }
                    }
                }

                StyledText {
                    objectName: "alertMessage"
                    x: Units.dp(24)
                    width: parent.width - 2 * Units.dp(24)
                    topPadding: Units.dp(24)
                    bottomPadding: Units.dp(24)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textStyle: XTheme.fontSubTitle()
                    text: alert.message
                }

                Item {
                    width: 1
                    height: Units.dp(68)
                }

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: Units.dp(24)

                    BaseButton {
                        objectName: "alertConfirm"
                        width: Units.dp(260)
                        height: Units.dp(58)
                        text: S.str_confirm
                        onTap: alert.confirm()
                    }
                    BaseButton {
                        objectName: "alertCancel"
                        width: Units.dp(260)
                        height: Units.dp(58)
                        text: S.str_cancel
                        bgColor: "#1AFFFFFF"
                        textColor: "white"
                        onTap: alert.cancel()
                    }
                }

                Item {
                    width: 1
                    height: Units.dp(58)
                }
            }
        }
    }
}
