import QtQuick
import Stelo

// The detail page's content for one game: its name and Back, the banner with the launch and
// install area and the uninstall action over it, the basic information and the 3D settings. The
// panels are rebuilt from each new game record and hand their actions to the model.
Item {
    id: body

    // The page's view model, or what stands in for it: `game`, `fullEdition` and the operations.
    required property var model
    readonly property var game: model.game

    signal backRequested

    Item {
        id: header
        width: body.width
        height: Units.dp(48) + 2 * Units.dp(25)

        StyledText {
            objectName: "gameTitle"
            x: Units.dp(36)
            anchors.verticalCenter: parent.verticalCenter
            width: back.x - x - Units.dp(12)
            elide: Text.ElideRight
            text: body.game ? body.game.name.toUpperCase() : ""
            textStyle: XFonts.tBarlowCondensedBold(24, "white")
        }
        MouseGestureDetector {
            id: back
            objectName: "backButton"
            anchors.right: parent.right
            anchors.rightMargin: Units.dp(36)
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: backRow.implicitWidth
            implicitHeight: backRow.implicitHeight
            tapEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: S.str_back
            onTapped: body.backRequested()

            Row {
                id: backRow
                readonly property color tone: MouseStateColorExt.getColor(back.mouseState, "#99FFFFFF", 1)
                Item {
                    width: Units.dp(48)
                    height: Units.dp(48)
                    TintedIcon {
                        anchors.centerIn: parent
                        path: "images/ic_back.svg"
                        tint: backRow.tone
                    }
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: S.str_back
                    textStyle: XTheme.fontMinorInfo(backRow.tone)
                }
            }
        }
    }

    Flickable {
        objectName: "detailScroll"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: body.width
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: parent.width

            Loader {
                width: parent.width
                sourceComponent: GamePanels.bannerSource(body.game) !== "" ? pictureBanner : plainBanner
            }
            GameBasicInfoWidget {
                width: parent.width
                game: body.game
            }
            GameSteloInfoWidget {
                width: parent.width
                game: body.game
                updateModAction: game => body.model.updateMod(game)
                reinstallModAction: game => body.model.reInstallModForGame(game)
                reConfigAction: game => body.model.reConfigConfig(game)
                updateConfigAction: game => body.model.updateConfig(game)
            }
            Item {
                width: 1
                height: Units.dp(24)
            }
        }
    }

    Component {
        id: statusArea
        GameSteloStatusWidget {
            availableWidth: parent ? parent.room : Infinity
            game: body.game
            fullEdition: body.model.fullEdition
            installAction: game => body.model.installModForGame(game)
            startAction: game => body.model._startGame(game)
            preferAction: (game, prefer3D) => body.model.setPrefer3D(game, prefer3D)
        }
    }

    Component {
        id: uninstallArea
        UninstallGameModWidget {
            game: body.game
            uninstallAction: game => body.model.deleteModForGame(game)
        }
    }

    Component {
        id: pictureBanner
        Item {
            objectName: "banner"
            implicitHeight: pictureBox.height

            Rectangle {
                id: pictureBox
                x: Units.dp(36)
                width: parent.width - 2 * Units.dp(36)
                height: Math.min(width * 500 / 1532, Units.dp(750))
                color: "#E6222222"
                clip: true

                Image {
                    objectName: "bannerPicture"
                    anchors.fill: parent
                    source: GamePanels.bannerSource(body.game)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: status === Image.Ready
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: Units.dp(100)
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: "black" }
                    }
                }
                Loader {
                    // Up to the uninstall action, with a gap.
                    readonly property real room: pictureUninstall.x - x - Units.dp(24)
                    x: Units.dp(24)
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: Units.dp(16)
                    sourceComponent: statusArea
                }
                Loader {
                    id: pictureUninstall
                    anchors.right: parent.right
                    anchors.rightMargin: Units.dp(24)
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: Units.dp(16)
                    sourceComponent: uninstallArea
                }
            }
        }
    }

    Component {
        id: plainBanner
        Item {
            objectName: "banner"
            implicitHeight: Math.max(statusLoader.height, uninstallLoader.height) + 2 * Units.dp(24)

            Loader {
                id: statusLoader
                readonly property real room: uninstallLoader.x - x - Units.dp(24)
                x: Units.dp(36)
                y: Units.dp(24)
                sourceComponent: statusArea
            }
            Loader {
                id: uninstallLoader
                anchors.right: parent.right
                anchors.rightMargin: Units.dp(36)
                y: Units.dp(24)
                sourceComponent: uninstallArea
            }
        }
    }
}
