import QtQuick
import QtQuick.Controls.Basic

// Stands in for a page that is not built yet: its name on a plain background.
Rectangle {
    id: page

    property string title

    color: "#1e1e1e"

    Label {
        anchors.centerIn: parent
        color: "white"
        text: page.title
    }
}
