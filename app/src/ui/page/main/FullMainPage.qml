import QtQuick
import Stelo

// The full edition's main page: the tab column of the shell's branches and the selected branch.
Rectangle {
    id: page

    required property SteloRouter router
    property real designScale: 1

    objectName: "FullMainPage"
    color: "#141414"

    Column {
        id: tabs
        x: Units.dp(24)
        y: Units.dp(24)
        width: Units.dp(240)
        spacing: Units.dp(12)

        Repeater {
            model: page.router.branchPaths

            BaseButton {
                required property string modelData
                required property int index

                objectName: "tab" + index
                width: tabs.width
                text: modelData.substring(1)
                bgColor: index === page.router.branchIndex ? XColors.primary : "#1AFFFFFF"
                textColor: index === page.router.branchIndex ? XColors.onPrimary : "white"
                onTap: page.router.goBranch(index)
            }
        }
    }

    ShellBranches {
        objectName: "shellBranches"
        anchors.left: tabs.right
        anchors.leftMargin: Units.dp(24)
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        router: page.router
    }

    AgreementDialog {
        id: agreement
        objectName: "agreementDialog"
    }

    Component.onCompleted: agreement.showIfNeeded()
}
