import QtQuick
import Stelo

// One module's row of the update centre: title, description, installed version with the update
// chip, and the action cell. The item is looked up once, when the row is made; without one the
// row is empty. `unit` is the width of one share of the first three cells.
Item {
    id: row

    required property int type
    required property bool force
    required property real unit
    property QtObject otaItem: null
    readonly property bool validVersion: otaItem ? OtaPresenter.isValidVersion(otaItem.currentVersion) : false

    objectName: "otaRow" + type

    Component.onCompleted: otaItem = OtaCenter.item(type)

    Row {
        visible: row.otaItem !== null
        anchors.fill: parent

        StyledText {
            width: 2 * row.unit
            anchors.verticalCenter: parent.verticalCenter
            rightPadding: Units.dp(8)
            elide: Text.ElideRight
            text: OtaCenter.title(row.type)
            textStyle: XTheme.fontSubPriorityInfo("white")
        }
        StyledText {
            width: 3 * row.unit
            anchors.verticalCenter: parent.verticalCenter
            rightPadding: Units.dp(8)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: OtaCenter.desc(row.type)
            textStyle: XTheme.fontSubPriorityInfo("white")
        }
        // The version and the chip end inside the cell, clear of the button beside it: the chip
        // takes what the version leaves, and either ends in an ellipsis.
        Row {
            id: versionCell
            objectName: "otaVersionCell"
            width: 3 * row.unit
            anchors.verticalCenter: parent.verticalCenter
            spacing: Units.dp(8)
            readonly property real room: width - spacing

            StyledText {
                id: version
                objectName: "otaVersion"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, versionCell.room - Math.min(chip.naturalWidth, versionCell.room / 2))
                elide: Text.ElideRight
                text: row.otaItem && row.validVersion ? row.otaItem.currentVersion : S.str_not_installed
                textStyle: XTheme.fontSubPriorityInfo("white")
            }
            HighLightTips {
                id: chip
                objectName: "otaChip"
                anchors.verticalCenter: parent.verticalCenter
                maxWidth: versionCell.room - version.width
                backgroundColor: "#D2FF3F"
                textStyle: XFonts.t18("black")
                text: row.otaItem ? OtaPresenter.chipFor(row.otaItem.hasOffer, row.otaItem.status, row.validVersion, row.otaItem.offerVersion) : ""
            }
        }
        Item {
            width: Units.dp(8)
            height: 1
        }
        OtaButtonCell {
            anchors.verticalCenter: parent.verticalCenter
            item: row.otaItem
            fontSize: 20
            confirmWanted: row.type === OtaCenter.appModule && !row.force
        }
    }
}
