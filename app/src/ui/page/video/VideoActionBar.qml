import QtQuick
import QtQuick.Layouts
import Stelo

// The player's top bar: the title and 2D/3D kind of the video that plays, and the way back.
Rectangle {
    id: bar

    property var player: null
    property SteloRouter router: null
    readonly property var extras: player ? player.currentExtras : ({})
    readonly property string title: extras.title !== undefined ? extras.title : ""

    objectName: "videoActionBar"
    color: "black"
    implicitHeight: Units.dp(100)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Units.dp(36)
        anchors.rightMargin: Units.dp(24)
        spacing: 0

        StyledText {
            objectName: "videoTitle"
            text: bar.title
            textStyle: XFonts.tBarlowCondensedBold(Units.dp(40))
            elide: Text.ElideRight
            Layout.maximumWidth: bar.width / 2
        }

        Item {
            implicitWidth: Units.dp(4)
        }

        BrandSvgAsset {
            objectName: "videoKind"
            visible: bar.extras.is3D !== undefined
            path: bar.extras.is3D === true ? "images/ic_video_3d.svg" : "images/ic_video_2d.svg"
            Layout.preferredHeight: Units.dp(36)
            Layout.preferredWidth: Units.dp(36) * 2
        }

        Item {
            Layout.fillWidth: true
        }

        MouseGestureDetector {
            objectName: "videoBackButton"
            Accessible.name: S.str_exit
            highlight: true
            tapEnabled: true
            cursorShape: Qt.BlankCursor
            onTapped: PlayerWindow.back(bar.router, bar.Window.window)

            Row {
                Item {
                    width: Units.dp(48)
                    height: Units.dp(48)

                    SvgAsset {
                        anchors.centerIn: parent
                        width: Units.dp(32)
                        height: Units.dp(32)
                        path: "images/ic_back.svg"
                    }
                }

                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.str_exit
                    textStyle: XTheme.fontMinorInfo()
                }

                Item {
                    width: Units.dp(12)
                    height: 1
                }
            }
        }
    }
}
