import QtQuick
import Stelo

// The two panes of the lite page in the width ratio 447 : 980 with a faint line between them.
Item {
    id: panes

    property Component list
    property Component detail
    readonly property real paneWidth: width - Units.dp(1)

    Loader {
        id: listPane
        objectName: "listPane"
        width: panes.paneWidth * 447 / (447 + 980)
        height: panes.height
        sourceComponent: panes.list
    }

    Rectangle {
        id: separator
        anchors.left: listPane.right
        width: Units.dp(1)
        height: panes.height
        color: "#1AFFFFFF"
    }

    Loader {
        objectName: "detailPane"
        anchors.left: separator.right
        anchors.right: panes.right
        height: panes.height
        sourceComponent: panes.detail
    }
}
