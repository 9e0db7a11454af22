import QtQuick
import Stelo

// Gives its content a hover and press state (`mouseState`, a MouseState value) and, with
// `highlight`, paints a white overlay that lightens on hover and press. Presses and the right
// button are taken only with `tapEnabled`; without it the state still reaches hover.
// The hover look never outlives the pointer: it is the area's own knowledge of the pointer, and
// when the window changes size or state, or hides, under a pointer that did not move (leaving the
// full-screen player, a minimise, the tray), it waits for the pointer's next movement over the item.
Item {
    id: detector

    default property alias content: holder.data
    property bool tapEnabled: false
    property bool highlight: false
    property int cursorShape: tapEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    readonly property bool hovered: area.containsMouse && area.pointerSeen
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

    Connections {
        target: detector.Window.window
        function onVisibilityChanged() {
            area.pointerSeen = false;
        }
        function onWidthChanged() {
            area.pointerSeen = false;
        }
        function onHeightChanged() {
            area.pointerSeen = false;
        }
    }

    MouseArea {
        id: area

        // The pointer moved over the area since the window last changed under it.
        property bool pointerSeen: false

        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: detector.tapEnabled ? (Qt.LeftButton | Qt.RightButton) : Qt.NoButton
        cursorShape: detector.cursorShape
        onEntered: pointerSeen = true
        onPositionChanged: pointerSeen = true
        onExited: pointerSeen = false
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
