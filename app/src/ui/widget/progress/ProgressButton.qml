import QtQuick
import Qt5Compat.GraphicalEffects
import Stelo

// A button that doubles as a progress bar: the face is brand colour from the left up to
// `progress` (0 to 1) and white beyond, with a hard edge, and the label turns from the colour on
// primary to the brand colour at the same edge. Width and height are pixels, `fontSize` design
// units. Without `clickAction` (a function) the button is inert.
Item {
    id: button

    property string text
    property real progress: 0
    property real fontSize: 24
    property var clickAction: null
    readonly property int mouseState: detector.mouseState
    // Where white starts; a stop beyond the face counts as its end.
    readonly property real edge: Math.min(progress + 0.01, 1)
    // A full face has no white part: stops at the same place would not say which colour wins.
    readonly property bool full: progress >= 1

    implicitWidth: Units.dp(148)
    implicitHeight: Units.dp(48)

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: detector.tapped()

    MouseGestureDetector {
        id: detector
        anchors.fill: parent
        tapEnabled: button.clickAction !== null
        onTapped: {
            if (button.clickAction !== null)
                button.clickAction();
        }

        Rectangle {
            objectName: "progressBackground"
            width: detector.width
            height: detector.height
            radius: Units.dp(6)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: XColors.primary }
                GradientStop { position: button.progress; color: XColors.primary }
                GradientStop { position: button.edge; color: button.full ? XColors.primary : "white" }
                GradientStop { position: 1; color: button.full ? XColors.primary : "white" }
            }
        }

        // The label is drawn through its own layer, recoloured by the gradient: a layer keeps the
        // label in the scene, so a scrolling label, itself drawn through a layer, still paints.
        Item {
            id: labelBox
            objectName: "progressLabelPaint"
            width: detector.width
            height: detector.height
            layer.enabled: true
            layer.effect: LinearGradient {
                start: Qt.point(0, 0)
                end: Qt.point(width, 0)
                gradient: Gradient {
                    GradientStop { position: 0; color: XColors.onPrimary }
                    GradientStop { position: button.progress; color: XColors.onPrimary }
                    GradientStop { position: button.edge; color: button.full ? XColors.onPrimary : MouseStateColorExt.getColor(detector.mouseState, XColors.primary) }
                    GradientStop { position: 1; color: button.full ? XColors.onPrimary : MouseStateColorExt.getColor(detector.mouseState, XColors.primary) }
                }
            }

            MaybeMarqueeText {
                id: label
                objectName: "progressLabel"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: Units.dp(16)
                anchors.rightMargin: Units.dp(16)
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textStyle: XFonts.t(Units.dp(button.fontSize), "white")
                scroll: detector.mouseState !== MouseState.Normal
                horizontalAlignment: Text.AlignHCenter
            }
        }

        Rectangle {
            objectName: "progressOverlay"
            width: detector.width
            height: detector.height
            radius: Units.dp(6)
            color: detector.mouseState === MouseState.Tap ? "#33FFFFFF" : (detector.mouseState === MouseState.Hover ? "#1AFFFFFF" : "transparent")
        }
    }
}
