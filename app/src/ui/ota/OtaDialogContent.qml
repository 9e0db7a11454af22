import QtQuick
import Stelo

// The update centre: one row per module the manager updates. In forced mode it has no close
// button (and its dialog ignores taps outside it).
BlurredPanel {
    id: content

    required property BaseDialog dialog
    property bool force: false
    readonly property var modules: OtaCenter.rowModules()
    readonly property real sidePadding: Units.dp(24)
    readonly property real unit: (width - 2 * sidePadding - Units.dp(160)) / 8
    readonly property real lineHeight: (height - Units.dp(86) - Units.dp(12)) / (modules.length + 1)

    objectName: "otaDialogContent"
    width: Math.min(Math.max(Units.dp(1080), (Window.window ? Window.window.width : 0) - Units.dp(160)), Units.dp(1280))
    height: Units.dp(380)
    blurSource: dialog.blurSource

    Item {
        id: titleRow
        width: content.width
        height: Units.dp(86)

        StyledText {
            x: content.sidePadding
            anchors.verticalCenter: parent.verticalCenter
            text: S.str_update_center
            textStyle: XFonts.t30("white")
        }

        MouseGestureDetector {
            objectName: "otaDialogClose"
            visible: !content.force
            anchors.right: parent.right
            anchors.rightMargin: Units.dp(16)
            anchors.verticalCenter: parent.verticalCenter
            width: Units.dp(48)
            height: Units.dp(48)
            highlight: true
            tapEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: "close"
            onTapped: content.dialog.dismiss()

            SvgAsset {
                x: Units.dp(8)
                y: Units.dp(8)
                width: Units.dp(32)
                height: Units.dp(32)
                path: "images/ic_close.svg"
            }
        }
    }

    Rectangle {
        id: heading
        y: titleRow.height
        width: content.width
        height: content.lineHeight
        color: "#1AFFFFFF"

        Row {
            x: content.sidePadding
            height: parent.height

            Repeater {
                model: [[S.str_app_name, 2], [S.str_features, 3], [S.str_current_version, 3]]
                StyledText {
                    required property var modelData
                    objectName: "otaHeading"
                    width: modelData[1] * content.unit
                    anchors.verticalCenter: parent.verticalCenter
                    rightPadding: Units.dp(8)
                    elide: Text.ElideRight
                    text: modelData[0]
                    textStyle: XTheme.fontSubPriorityInfo("white")
                }
            }
            StyledText {
                objectName: "otaHeading"
                width: Units.dp(160)
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: Units.dp(8)
                elide: Text.ElideRight
                text: S.str_actions
                textStyle: XTheme.fontSubPriorityInfo("white")
            }
        }
    }

    Column {
        x: content.sidePadding
        y: heading.y + heading.height + Units.dp(12)

        Repeater {
            model: content.modules
            OtaItemLineWidget {
                required property int modelData
                width: content.width - 2 * content.sidePadding
                height: content.lineHeight
                type: modelData
                force: content.force
                unit: content.unit
            }
        }
    }
}
