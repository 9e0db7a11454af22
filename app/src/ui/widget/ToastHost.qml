import QtQuick
import QtQuick.Templates as T
import Stelo

// The bottom-centre toast group of a window, made by ToastHelper on the window's first toast.
// Each toast fades in, closes by itself after its time and fades out; newer ones stack below.
// Once the helper has put the host in a window, the host moves into that window's popup overlay,
// above the popups, so that a toast also shows over an open dialog and its dimming.
Item {
    id: host

    parent: T.Overlay.overlay

    function show(text, style, duration) {
        toast.createObject(column, {
            text: text,
            textStyle: style,
            duration: duration
        });
    }

    anchors.fill: parent
    z: 1e6

    Column {
        id: column
        objectName: "toastColumn"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Units.dp(80)
        spacing: Units.dp(8)
    }

    Component {
        id: toast
        Rectangle {
            id: view

            property alias text: label.text
            property alias textStyle: label.textStyle
            property int duration

            objectName: "toast"
            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
            width: Math.min(label.implicitWidth + 2 * Units.dp(16), host.width * 0.6)
            height: Math.max(Units.dp(38), label.implicitHeight + 2 * Units.dp(6))
            radius: Units.dp(8)
            color: "#99000000"
            opacity: 0

            StyledText {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                x: Units.dp(16)
                width: parent.width - 2 * Units.dp(16)
                wrapMode: Text.Wrap
            }

            NumberAnimation on opacity {
                to: 1
                duration: 150
            }

            SequentialAnimation {
                running: true
                PauseAnimation { duration: view.duration }
                NumberAnimation {
                    target: view
                    property: "opacity"
                    to: 0
                    duration: 150
                }
                ScriptAction { script: view.destroy() }
            }
        }
    }
}
