import QtQuick
import Stelo

// Gives its content a hover and press state (`mouseState`, a MouseState value) and, with
// `highlight`, paints a white overlay that lightens on hover and press. Presses and the right
// button are taken only with `tapEnabled`; without it the state still reaches hover.
Item {
    id: detector

    default property alias content: holder.data
    property bool tapEnabled: false
    property bool highlight: false
    property int cursorShape: tapEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    property bool hovered: false
    property bool pressed: false
    readonly property int mouseState: pressed ? MouseState.Tap : (hovered ? MouseState.Hover : MouseState.Normal)

    signal tapped
    signal secondaryTapped(point localPosition, point globalPosition)

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Rectangle {
        objectName: "highlight"
        anchors.fill: parent
        visible: detector.highlight
        radius: Units.dp(6)
        color: MouseStateColorExt.getColor(detector.mouseState, "#00FFFFFF")
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: detector.tapEnabled ? (Qt.LeftButton | Qt.RightButton) : Qt.NoButton
        cursorShape: detector.cursorShape
        onEntered: detector.hovered = true
        onExited: detector.hovered = false
        onPressed: mouse => {
            if (mouse.button === Qt.LeftButton)
                detector.pressed = true;
        }
        onCanceled: detector.pressed = false
        onReleased: mouse => {
            if (mouse.button === Qt.RightButton) {
                const global = mapToGlobal(mouse.x, mouse.y);
                Log.d("_tag", "onSecondaryTap " + Qt.point(mouse.x, mouse.y) + " " + global);
                detector.secondaryTapped(Qt.point(mouse.x, mouse.y), global);
                return;
            }
            detector.pressed = false;
            if (containsMouse)
                detector.tapped();
        }
    }
}
