import QtQuick
import Stelo

// A progress button that glides to each new `progress` in 300 ms, fast at first and slowing
// down; a new target during a glide starts from the value shown then. Unless given a `text`, it
// is labelled with the shown percentage.
Item {
    id: smooth

    property real progress: 0
    property real fontSize: 24
    // A string, or undefined for the percentage.
    property var text: undefined
    property var clickAction: null
    // The value drawn now, and the progress the last glide went to.
    property real shown: 0
    property real lastTarget: 0
    property bool ready: false
    readonly property alias animating: glide.running

    implicitWidth: face.implicitWidth
    implicitHeight: face.implicitHeight

    Component.onCompleted: {
        lastTarget = progress;
        shown = progress;
        ready = true;
    }

    onProgressChanged: {
        if (!ready || progress === lastTarget)
            return;
        lastTarget = progress;
        glide.stop();
        glide.from = shown;
        glide.to = progress;
        glide.start();
    }

    NumberAnimation {
        id: glide
        target: smooth
        property: "shown"
        duration: 300
        // The standard ease-out curve.
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
    }

    ProgressButton {
        id: face
        objectName: "smoothFace"
        anchors.fill: parent
        progress: smooth.shown
        fontSize: smooth.fontSize
        clickAction: smooth.clickAction
        text: smooth.text !== undefined && smooth.text !== null ? smooth.text : ProgressLabel.percent(smooth.shown)
    }
}
