import QtQuick
import Stelo

// The action cell of an update row or of the update bar: a 152 x 56 box with the button its
// item's status calls for at the lower left and, when the user has something to do, a red dot
// at the upper right. A downloaded update is installed through the install flow; the owner says
// whether the user confirms first.
Item {
    id: cell

    property QtObject item: null
    property bool inBar: false
    property bool confirmWanted: false
    property real fontSize: 24
    readonly property var spec: item ? OtaPresenter.buttonFor(item.status, OtaPresenter.isValidVersion(item.currentVersion), inBar) : ({ kind: "none", text: "", action: "none", redDot: false, progress: 0 })

    width: Units.dp(152)
    height: Units.dp(56)

    function logState() {
        if (!item)
            return;
        if (inBar)
            Log.d("OtaBar", "OtaButton status " + item.status + ", progress " + item.downloadProcess);
        else
            Log.d("OtaBar", "OtaButton " + item.name + ", status " + item.status + ", currentVersion " + item.currentVersion + ", progress " + item.downloadProcess);
    }

    function act() {
        switch (spec.action) {
        case "check":
            OtaCenter.check(item.type);
            break;
        case "download":
            OtaCenter.download(item);
            break;
        case "pause":
            OtaCenter.pause(item);
            break;
        case "install":
            flow.start(item, cell.confirmWanted);
            break;
        }
    }

    Component.onCompleted: logState()

    Connections {
        target: cell.item
        function onChanged() {
            cell.logState();
        }
    }

    OtaInstallFlow {
        id: flow
        onConfirmNeeded: confirmation.ask(cell.item)
        onCorrupted: ToastHelper.simpleShow(cell, S.str_update_file_corrupted, XFonts.t20())
        onInstallFailed: ToastHelper.simpleShow(cell, S.str_component_update_failed, XFonts.t20())
    }

    OtaInstallConfirm {
        id: confirmation
        flow: flow
        context: cell
    }

    Item {
        objectName: "otaButtonBox"
        width: Units.dp(148)
        height: Units.dp(48)
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(4)

        BaseButton {
            objectName: "otaPlainButton"
            anchors.fill: parent
            visible: cell.spec.kind === "plain" || cell.spec.kind === "check" || cell.spec.kind === "installing"
            text: cell.spec.text
            fontSize: cell.fontSize
            bgColor: cell.spec.kind === "check" ? Qt.rgba(XColors.primary.r, XColors.primary.g, XColors.primary.b, 0.2) : (cell.spec.kind === "installing" ? "#1AFFFFFF" : XColors.primary)
            borderColor: cell.spec.kind === "check" ? XColors.primary : "transparent"
            textColor: cell.spec.kind === "plain" ? XColors.onPrimary : "white"
            onTap: cell.act()
        }

        SmoothProgressButton {
            objectName: "otaProgressButton"
            anchors.fill: parent
            visible: cell.spec.kind === "progress"
            progress: !cell.item ? 0 : (cell.spec.progress < 0 ? cell.item.downloadProcess : cell.spec.progress)
            text: cell.spec.text === "" ? undefined : cell.spec.text
            fontSize: cell.fontSize
            clickAction: () => cell.act()
        }
    }

    Rectangle {
        objectName: "otaRedDot"
        visible: cell.spec.redDot
        anchors.right: parent.right
        anchors.top: parent.top
        width: Units.dp(12)
        height: Units.dp(12)
        radius: width / 2
        color: "#E63812"
    }
}
