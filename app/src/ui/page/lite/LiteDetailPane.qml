import QtQuick
import Stelo

// The detail pane of the lite page: the selected game's title line with its source label over
// the game's panels; only the background when nothing is selected.
Rectangle {
    id: pane

    property var game: null

    objectName: "liteDetail"
    color: "#1E1E1E"

    Column {
        objectName: "liteDetailContent"
        visible: pane.game !== null
        x: Units.dp(32)
        y: Units.dp(32)
        width: pane.width - 2 * Units.dp(32)
        spacing: Units.dp(24)

        Row {
            height: Units.dp(66)
            spacing: Units.dp(12)

            MaybeMarqueeText {
                objectName: "detailName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, pane.width * 0.5)
                text: pane.game ? pane.game.name : ""
                textStyle: XFonts.t40()
                scroll: true
            }

            HighLightTips {
                objectName: "sourceLabel"
                anchors.verticalCenter: parent.verticalCenter
                visible: pane.game !== null && pane.game.source !== "unknown"
                marker: true
                text: pane.game && pane.game.source === "official" ? S.str_official : S.str_third_parties
                backgroundColor: pane.game && pane.game.source === "official" ? XColors.primary : "#FFD2FF3F"
                textColor: pane.game && pane.game.source === "official" ? XColors.onPrimary : "black"
            }
        }
    }
}
