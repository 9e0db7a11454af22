import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The list pane of the lite page: the search field with the refresh control, the games (or the
// empty view) and the update bar's place at the bottom.
Item {
    id: pane

    required property LiteMainPageViewModel viewModel
    readonly property var games: viewModel.shownGames

    signal refreshRequested

    onGamesChanged: Log.d("LiteMainPage", "_buildGameListWidget size " + games.length)

    Row {
        id: searchRow
        x: Units.dp(24)
        y: Units.dp(24)
        width: pane.width - 2 * Units.dp(24)
        spacing: Units.dp(12)

        SteloSearchBar {
            objectName: "liteSearchBar"
            width: searchRow.width - refresh.width - searchRow.spacing
            hint: S.str_searching_game
            onSearchChanged: text => pane.viewModel.filter(text)
        }

        LiteRefreshControl {
            id: refresh
            viewModel: pane.viewModel
            onRefreshRequested: pane.refreshRequested()
        }
    }

    Item {
        id: listArea
        anchors.top: searchRow.bottom
        anchors.topMargin: Units.dp(24)
        anchors.bottom: updateBarPlace.top
        width: pane.width

        Column {
            objectName: "liteEmpty"
            anchors.centerIn: parent
            visible: pane.games.length === 0
            spacing: Units.dp(12)

            SvgAsset {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Units.dp(100)
                height: Units.dp(100)
                path: "images/ic_empty.svg"
            }

            StyledText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: S.str_no_games
                textStyle: XTheme.fontSubInfo()
            }
        }

        ListView {
            objectName: "liteGameList"
            anchors.fill: parent
            anchors.leftMargin: Units.dp(24)
            visible: pane.games.length > 0
            clip: true
            model: pane.games
            spacing: Units.dp(4)
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOn
            }
            delegate: LiteGameRow {
                required property var modelData
                game: modelData
                selected: modelData.gameId === pane.viewModel.selectedGameId
                onTapped: pane.viewModel.selectItem(modelData.gameId)
            }
        }
    }

    OtaBar {
        id: updateBarPlace
        objectName: "updateBarPlace"
        anchors.bottom: parent.bottom
        width: pane.width
    }
}
