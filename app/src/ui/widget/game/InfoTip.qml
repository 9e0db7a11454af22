import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The information picture with its tip: the tip opens to the right when the pointer enters the
// picture or the picture is clicked, and closes shortly after the pointer left both.
Item {
    id: tip

    default property alias content: holder.data
    readonly property bool opened: popup.opened

    implicitWidth: Units.dp(32)
    implicitHeight: Units.dp(32)

    function refresh() {
        if (detector.hovered || popupHover.hovered) {
            closeTimer.stop();
            popup.open();
        } else {
            closeTimer.restart();
        }
    }

    MouseGestureDetector {
        id: detector
        objectName: "infoTipIcon"
        anchors.fill: parent
        highlight: true
        tapEnabled: true
        onHoveredChanged: tip.refresh()
        onTapped: popup.open()

        TintedIcon {
            path: "images/ic_info.svg"
        }
    }

    Timer {
        id: closeTimer
        interval: 200
        onTriggered: popup.close()
    }

    Popup {
        id: popup
        objectName: "infoTipPopup"
        readonly property real tail: Units.dp(7)
        x: tip.width + Units.dp(8)
        y: (tip.height - height) / 2
        padding: Units.dp(12)
        leftPadding: tail + Units.dp(12)
        closePolicy: Popup.NoAutoClose
        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 75 }
        }
        background: Item {
            Canvas {
                width: popup.tail
                height: Units.dp(14)
                anchors.verticalCenter: parent.verticalCenter
                onPaint: {
                    const context = getContext("2d");
                    context.reset();
                    context.fillStyle = "#E6222222";
                    context.beginPath();
                    context.moveTo(width, 0);
                    context.lineTo(0, height / 2);
                    context.lineTo(width, height);
                    context.closePath();
                    context.fill();
                }
            }
            Rectangle {
                x: popup.tail
                width: parent.width - popup.tail
                height: parent.height
                radius: Units.dp(6)
                color: "#E6222222"
            }
        }
        contentItem: Item {
            implicitWidth: holder.childrenRect.width
            implicitHeight: holder.childrenRect.height

            HoverHandler {
                id: popupHover
                onHoveredChanged: tip.refresh()
            }
            Item {
                id: holder
            }
        }
    }
}
