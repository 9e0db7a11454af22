import QtQuick
import Qt5Compat.GraphicalEffects
import Stelo

// "Game Basic Information": whether and through which launcher the game is installed, where,
// and the link to its page in the launcher's store. Headings and values wrap inside their
// columns, as translations run longer than the design's; the path is one line, shortened in the
// middle, where both the drive and the game's folder stay readable.
Item {
    id: panel

    property var game
    readonly property var view: GamePanels.basicInfo(game)

    implicitHeight: box.implicitHeight

    PanelBox {
        id: box
        width: panel.width
        title: S.str_game_info

        Row {
            id: columns
            width: parent.width
            readonly property real share: width / (panel.view.installed ? 5 : 3)

            InfoColumn {
                width: columns.share * 2
                heading: S.str_game_install_status
                value: panel.view.installed ? S.str_installed : S.str_not_installed
                valueName: "installStatus"
            }
            InfoColumn {
                visible: panel.view.installed
                width: visible ? columns.share * 2 : 0
                heading: S.str_install_channel
                value: panel.view.channel
                valueName: "installChannel"
            }
            Column {
                width: columns.share
                spacing: Units.dp(14)
                StyledText {
                    objectName: "storeHeading"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: S.str_store_url
                    textStyle: XTheme.fontPriorityTitle()
                }
                MouseGestureDetector {
                    id: storeLink
                    objectName: "storeLink"
                    visible: panel.view.storeIcon !== ""
                    width: Units.dp(32)
                    height: Units.dp(32)
                    highlight: !panel.view.storeGlow
                    tapEnabled: true
                    onTapped: GamePanels.openStore(panel.game)
                    Accessible.role: Accessible.Link
                    Accessible.name: S.str_store_url

                    RectangularGlow {
                        visible: panel.view.storeGlow && storeLink.mouseState !== MouseState.Normal
                        width: Units.dp(32)
                        height: Units.dp(32)
                        cornerRadius: Units.dp(16)
                        spread: Units.dp(1) / Units.dp(7)
                        glowRadius: Units.dp(7)
                        color: storeLink.mouseState === MouseState.Tap ? "#66FFFFFF" : "#33FFFFFF"
                    }
                    Image {
                        width: Units.dp(32)
                        height: Units.dp(32)
                        sourceSize: Qt.size(width, height)
                        source: panel.view.storeIcon !== "" ? "qrc:/assets/" + panel.view.storeIcon : ""
                    }
                }
            }
        }
        Column {
            visible: panel.view.installed
            width: parent.width
            topPadding: Units.dp(40)
            spacing: Units.dp(16)
            StyledText {
                width: parent.width
                wrapMode: Text.Wrap
                text: S.str_install_path
                textStyle: XTheme.fontPriorityTitle()
            }
            StyledText {
                objectName: "installPath"
                width: parent.width
                elide: Text.ElideMiddle
                text: panel.view.installPath
                textStyle: XTheme.fontInfo()
            }
        }
    }

    component InfoColumn: Column {
        id: infoColumn
        property string heading
        property string value
        property string valueName
        // Keeps a wrapped text clear of the next column's.
        readonly property real gap: Units.dp(24)
        spacing: Units.dp(20)
        StyledText {
            objectName: infoColumn.valueName + "Heading"
            width: infoColumn.width
            rightPadding: infoColumn.gap
            wrapMode: Text.Wrap
            text: infoColumn.heading
            textStyle: XTheme.fontPriorityTitle()
        }
        StyledText {
            objectName: infoColumn.valueName
            width: infoColumn.width
            rightPadding: infoColumn.gap
            wrapMode: Text.Wrap
            text: infoColumn.value
            textStyle: XTheme.fontInfo()
        }
    }
}
