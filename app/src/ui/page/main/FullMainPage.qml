import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The full edition's main page: the tabs of the shell's branches and the current branch's page.
Item {
    id: page

    required property SteloRouter router
    property real designScale: 1

    objectName: "FullMainPage"

    Row {
        id: tabs
        Repeater {
            model: page.router.branchPaths
            Button {
                required property string modelData
                required property int index
                text: modelData
                onClicked: page.router.goBranch(index)
            }
        }
    }

    PlaceholderPage {
        anchors.top: tabs.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        title: page.router.location
    }
}
