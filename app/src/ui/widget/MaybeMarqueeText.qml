import QtQuick
import Qt5Compat.GraphicalEffects
import Stelo

// One line of text. With `scroll` and a text that does not fit the width less 12 pixels, it
// scrolls sideways (30 px/s, starting after 500 ms, pausing 2500 ms after each pass, edges faded);
// otherwise it ends in an ellipsis. Its natural width is the text's plus that margin, so a text
// given the room it asks for never scrolls.
Item {
    id: root

    property string text
    property textStyle textStyle: XFonts.t14()
    property bool scroll: false
    // Where a text that fits sits within the control.
    property int horizontalAlignment: Text.AlignLeft
    readonly property font resolvedFont: textStyle.fontAt(Units.scale)
    readonly property real textWidth: MarqueeMeasure.textWidth(text, resolvedFont)
    readonly property bool overflowing: MarqueeMeasure.overflows(textWidth, width)
    readonly property bool scrolling: scroll && overflowing

    implicitWidth: textWidth + MarqueeMeasure.margin
    implicitHeight: Math.min(MarqueeMeasure.maxHeight(resolvedFont), plainMetrics.height)
    clip: true

    TextMetrics {
        id: plainMetrics
        font: root.resolvedFont
        text: root.text
    }

    Loader {
        anchors.fill: parent
        sourceComponent: root.scrolling ? marquee : plain
    }

    Component {
        id: plain
        Text {
            objectName: "plainText"
            text: root.text
            font: root.resolvedFont
            color: root.textStyle.color
            elide: Text.ElideRight
            horizontalAlignment: root.horizontalAlignment
            maximumLineCount: 1
            verticalAlignment: Text.AlignVCenter
        }
    }

    Component {
        id: marquee
        Item {
            id: track
            objectName: "marquee"
            readonly property real gap: 2 * root.resolvedFont.pixelSize
            readonly property real pass: root.textWidth + gap

            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: edges
            }

            // Fades the first and the last tenth.
            Rectangle {
                id: edges
                anchors.fill: parent
                visible: false
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.1; color: "black" }
                    GradientStop { position: 0.9; color: "black" }
                    GradientStop { position: 1; color: "transparent" }
                }
            }

            Row {
                id: copies
                objectName: "marqueeRow"
                height: parent.height
                spacing: track.gap
                Repeater {
                    model: 2
                    Text {
                        height: copies.height
                        text: root.text
                        font: root.resolvedFont
                        color: root.textStyle.color
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }

            SequentialAnimation {
                running: true
                PauseAnimation { duration: 500 }
                SequentialAnimation {
                    loops: Animation.Infinite
                    NumberAnimation {
                        target: copies
                        property: "x"
                        from: 0
                        to: -track.pass
                        duration: track.pass / 30 * 1000
                    }
                    PauseAnimation { duration: 2500 }
                }
            }
        }
    }
}
