import QtQuick
import Stelo

// "Uninstall 3D Components", offered once the game's component is installed. A click removes at
// once (no confirmation); anything but true from the action shows the failure toast while the
// action is still there.
Item {
    id: action

    property var game
    // A function taking the game and giving true, false or a task resolving to one.
    property var uninstallAction
    readonly property bool offered: GamePanels.canUninstall(game)

    implicitWidth: offered ? link.implicitWidth + 2 * Units.dp(16) : 0
    implicitHeight: offered ? link.implicitHeight + Units.dp(24) : 0
    visible: offered

    MountGuard {
        id: guard
    }

    MouseGestureDetector {
        id: link
        objectName: "uninstallButton"
        x: Units.dp(16)
        y: Units.dp(24)
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        tapEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: S.str_uninstall_3d
        onTapped: guard.whenDone(action.uninstallAction(action.game), result => {
            if (result !== true)
                ToastHelper.simpleShow(action, S.str_3d_component_uninstall_failed, XTheme.fontMinorInfo());
        })

        Row {
            id: row
            readonly property color tone: MouseStateColorExt.getColor(link.mouseState, "#99FFFFFF", 0.5)
            spacing: Units.dp(4)
            TintedIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 24
                path: "images/ic_delete.svg"
                tint: row.tone
            }
            StyledText {
                anchors.verticalCenter: parent.verticalCenter
                text: S.str_uninstall_3d
                textStyle: XTheme.fontSubPriorityInfo(row.tone)
            }
        }
    }
}
