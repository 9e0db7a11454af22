import QtQuick
import Stelo

// The shell's branches stacked on each other; only the selected one is visible, the others keep
// their pages. A branch is built the first time it is selected.
Item {
    id: branches

    required property SteloRouter router

    Repeater {
        model: branches.router.branchPaths.length

        Loader {
            id: slot
            required property int index
            readonly property bool selected: index === branches.router.branchIndex
            property bool visited: false

            anchors.fill: parent
            visible: selected
            active: visited
            onSelectedChanged: visited = visited || selected
            Component.onCompleted: visited = selected
            sourceComponent: BranchNavigator {
                router: branches.router
                branch: slot.index
            }
        }
    }
}
