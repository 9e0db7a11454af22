import QtQuick
import Stelo

// The standard button: rounded, in the brand colour unless told otherwise, lightening on hover
// and press. A label that does not fit ends in an ellipsis and scrolls while the pointer is on the
// button. Sizes (`fontSize`, `maxWidth`) are design units; width and height are pixels
// (48 units high by default).
Item {
    id: button

    property string text
    property color bgColor: XColors.primary
    // Transparent: no border.
    property color borderColor: "transparent"
    property color textColor: XColors.onPrimary
    property real fontSize: 24
    property real maxWidth: Infinity
    property Component icon
    property Component suffix
    readonly property int mouseState: detector.mouseState

    signal tap

    implicitHeight: Units.dp(48)
    implicitWidth: Math.min(Units.dp(maxWidth), row.naturalWidth + 2 * Units.dp(16))

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: button.tap()

    MouseGestureDetector {
        id: detector
        anchors.fill: parent
        tapEnabled: true
        onTapped: button.tap()

        Rectangle {
            objectName: "buttonBackground"
            width: detector.width
            height: detector.height
            radius: Units.dp(6)
            color: MouseStateColorExt.getColor(detector.mouseState, button.bgColor)
            border.width: button.borderColor.a > 0 ? Units.dp(1) : 0
            border.color: button.borderColor

            // Icon, label and suffix centred; the label takes what the other two leave.
            Item {
                id: row
                readonly property real naturalWidth: iconLoader.width + label.implicitWidth + suffixLoader.width
                anchors.centerIn: parent
                width: Math.min(naturalWidth, parent.width - 2 * Units.dp(16))
                height: parent.height

                Loader {
                    id: iconLoader
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: button.icon
                }
                MaybeMarqueeText {
                    id: label
                    objectName: "buttonLabel"
                    x: iconLoader.width
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, row.width - iconLoader.width - suffixLoader.width)
                    text: button.text
                    textStyle: XFonts.t(Units.dp(button.fontSize), button.textColor)
                    scroll: detector.mouseState !== MouseState.Normal
                    horizontalAlignment: Text.AlignHCenter
                }
                Loader {
                    id: suffixLoader
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: button.suffix
                }
            }
        }
    }
}
