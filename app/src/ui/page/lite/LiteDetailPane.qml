import QtQuick
import Stelo

// The detail pane of the lite page over the brand pattern: the selected game's title line with
// its source label, launch and install area and uninstall action, then its basic information and
// 3D settings. The panels hand their actions to the page's view model; with nothing selected
// only the background shows.
Rectangle {
    id: pane

    property var game: null
    required property LiteMainPageViewModel viewModel
    readonly property bool official: game !== null && game.source === "official"

    objectName: "liteDetail"
    color: "#1E1E1E"

    MaskPattern {}

    Flickable {
        objectName: "liteDetailContent"
        anchors.fill: parent
        visible: pane.game !== null
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: pane.width
            topPadding: Units.dp(24)

            Item {
                id: titleLine
                width: column.width
                height: titleRow.height + uninstall.height

                Row {
                    id: titleRow
                    x: Units.dp(36)
                    width: status.x - x - Units.dp(24)
                    height: Math.max(Units.dp(66), status.height)
                    spacing: Units.dp(12)

                    MaybeMarqueeText {
                        objectName: "detailName"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, titleRow.width - sourceLabel.width - titleRow.spacing)
                        text: pane.game ? pane.game.name : ""
                        textStyle: XFonts.t40()
                        scroll: true
                    }

                    HighLightTips {
                        id: sourceLabel
                        objectName: "sourceLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: pane.game !== null && pane.game.source !== "unknown"
                        marker: true
                        text: pane.official ? S.str_official : S.str_third_parties
                        backgroundColor: pane.official ? XColors.primary : "#FFD2FF3F"
                        textColor: pane.official ? XColors.onPrimary : "black"
                    }
                }

                GameSteloStatusWidget {
                    id: status
                    objectName: "liteStatus"
                    anchors.right: parent.right
                    anchors.rightMargin: Units.dp(36)
                    y: (titleRow.height - height) / 2
                    game: pane.game
                    fullEdition: false
                    installAction: game => pane.viewModel.installModForGame(game)
                    startAction: game => pane.viewModel._startGame(game)
                }

                UninstallGameModWidget {
                    id: uninstall
                    anchors.right: parent.right
                    anchors.rightMargin: Units.dp(20)
                    anchors.top: titleRow.bottom
                    game: pane.game
                    uninstallAction: game => pane.viewModel.deleteModForGame(game)
                }
            }

            GameBasicInfoWidget {
                width: column.width
                game: pane.game
            }

            GameSteloInfoWidget {
                width: column.width
                game: pane.game
                updateModAction: game => pane.viewModel.updateMod(game)
                reinstallModAction: game => pane.viewModel.reInstallModForGame(game)
                reConfigAction: game => pane.viewModel.reConfigConfig(game)
                updateConfigAction: game => pane.viewModel.updateConfig(game)
            }
        }
    }
}
