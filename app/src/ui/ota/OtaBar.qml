import QtQuick
import Stelo

// The lite edition's update strip: the application's version and the action cell of the
// application's own update (nothing when there is no update to act on).
Rectangle {
    id: bar

    readonly property QtObject item: {
        OtaCenter.otaType;
        return OtaCenter.item(OtaCenter.appModule);
    }

    objectName: "otaBar"
    height: Units.dp(74)
    color: "#E6000000"

    MaybeMarqueeText {
        objectName: "otaBarVersion"
        anchors.left: parent.left
        anchors.leftMargin: Units.dp(24)
        anchors.right: cell.left
        anchors.rightMargin: Units.dp(8)
        anchors.verticalCenter: parent.verticalCenter
        text: S.str_version_number.arg(OtaCenter.versionName)
        textStyle: XTheme.fontSubPriorityInfo("white")
        scroll: true
    }

    OtaButtonCell {
        id: cell
        anchors.right: parent.right
        anchors.rightMargin: Units.dp(24)
        anchors.verticalCenter: parent.verticalCenter
        item: bar.item
        inBar: true
        confirmWanted: true
    }
}
