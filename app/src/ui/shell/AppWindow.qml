import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The root window. The lite edition shows LiteApp whatever the route; the full edition shows the
// routed content. The window starts hidden at the host's size; the start-up shows it. It has no
// system frame: the pages' own title bar moves, maximises and closes it.
ApplicationWindow {
    id: root

    required property SteloRouter router
    required property bool liteEdition

    width: 1280
    height: 720
    visible: false
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "black"

    Loader {
        anchors.fill: parent
        sourceComponent: root.liteEdition ? liteApp : routedContent
    }

    Component {
        id: liteApp
        LiteApp {}
    }

    Component {
        id: routedContent
        RoutedContent {
            router: root.router
        }
    }
}
