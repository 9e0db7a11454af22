import QtQuick
import QtQuick.Controls.Basic

ApplicationWindow {
    id: root
    title: windowTitle
    width: 960
    height: 600
    minimumWidth: 880
    minimumHeight: 600
    visible: true

    Label {
        anchors.centerIn: parent
        text: "/game"
    }
}
