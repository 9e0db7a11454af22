import QtQuick
import Stelo

// One game of the lite list: its name (scrolling while selected), the 3D mark and the installed
// label; filled with the brand colour while selected, when the mark takes the colour on primary.
MouseGestureDetector {
    id: row

    required property var game
    property bool selected: false
    readonly property bool installed: game.modState !== "appNotInstall"
    readonly property bool mark3D: GameStates.steloStateIndex(game.modState) >= 3
                                   || (game.type === "origin3D" && installed)

    width: Units.dp(375)
    height: Units.dp(60)
    tapEnabled: true
    highlight: true
    Accessible.role: Accessible.Button
    Accessible.name: game.name

    Rectangle {
        objectName: "rowBackground"
        width: row.width
        height: row.height
        radius: Units.dp(6)
        color: row.selected ? XColors.primary : "transparent"

        Row {
            anchors.fill: parent
            anchors.leftMargin: Units.dp(16)
            anchors.rightMargin: Units.dp(12)
            spacing: Units.dp(8)

            MaybeMarqueeText {
                objectName: "rowName"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (mark.visible ? mark.width + parent.spacing : 0)
                       - (label.visible ? label.width + parent.spacing : 0)
                text: row.game.name
                scroll: row.selected
                textStyle: row.selected ? XTheme.fontPriorityTitle(XColors.onPrimary)
                                        : XTheme.fontSubTitle(row.installed ? "#FFFFFFFF" : "#99FFFFFF")
            }

            TintedIcon {
                id: mark
                objectName: "rowMark3D"
                anchors.verticalCenter: parent.verticalCenter
                width: Units.dp(40)
                height: Units.dp(32)
                visible: row.mark3D
                path: "images/ic_stelo.svg"
                tint: row.selected ? XColors.onPrimary : "transparent"
            }

            Rectangle {
                id: label
                objectName: "rowInstalled"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.installed
                height: Units.dp(32)
                width: labelText.implicitWidth + 2 * Units.dp(8)
                radius: Units.dp(4)
                border.width: Units.dp(1)
                color: row.selected ? Qt.rgba(XColors.onPrimary.r, XColors.onPrimary.g, XColors.onPrimary.b, 0.1)
                                    : "#1AFFFFFF"
                border.color: row.selected ? Qt.rgba(XColors.onPrimary.r, XColors.onPrimary.g,
                                                     XColors.onPrimary.b, 0.3) : "#33FFFFFF"

                StyledText {
                    id: labelText
                    anchors.centerIn: parent
                    text: S.str_installed
                    textStyle: XTheme.fontMinorInfo(row.selected
                                                    ? Qt.rgba(XColors.onPrimary.r, XColors.onPrimary.g,
                                                              XColors.onPrimary.b, 0.8) : "#CCFFFFFF")
                }
            }
        }
    }
}
