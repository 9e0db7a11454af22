import QtQuick
import QtQuick.Shapes

// A circular indeterminate progress: a turning arc.
Item {
    id: spinner

    property color color: "white"
    property real strokeWidth: 4
    property bool running: visible

    implicitWidth: 36
    implicitHeight: 36

    Shape {
        id: shape
        anchors.fill: parent

        ShapePath {
            strokeColor: spinner.color
            strokeWidth: spinner.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: spinner.width / 2
                centerY: spinner.height / 2
                radiusX: (spinner.width - spinner.strokeWidth) / 2
                radiusY: (spinner.height - spinner.strokeWidth) / 2
                startAngle: 0
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
