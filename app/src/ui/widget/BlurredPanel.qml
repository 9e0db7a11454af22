import QtQuick
import Qt5Compat.GraphicalEffects
import Stelo

// The dialogs' panel: rounded and clipped, the window content behind it blurred (Gaussian,
// sigma 15) under a dark fill. `blurSource` is the item drawn behind the panel, the window's
// content without its overlays.
Item {
    id: panel

    default property alias content: body.data
    property Item blurSource
    property real radius: Units.dp(6)
    property color fill: "#E6222222"

    implicitHeight: body.childrenRect.height

    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        visible: false
        sourceItem: panel.blurSource
        sourceRect: {
            if (!panel.blurSource)
                return Qt.rect(0, 0, 0, 0);
            // Mapping is no binding by itself: read the positions it depends on.
            const holder = panel.parent;
            const positions = [panel.x, panel.y, holder ? holder.x : 0, holder ? holder.y : 0];
            const origin = panel.mapToItem(panel.blurSource, 0, 0);
            return Qt.rect(origin.x, origin.y, panel.width, panel.height);
        }
    }

    GaussianBlur {
        id: blur
        anchors.fill: parent
        visible: false
        source: behind
        deviation: 15
        radius: 32
        samples: 65
    }

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: panel.radius
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        visible: panel.blurSource !== null
        source: blur
        maskSource: shape
    }

    Rectangle {
        anchors.fill: parent
        radius: panel.radius
        color: panel.fill
    }

    Item {
        id: body
        width: parent.width
        height: parent.height
        clip: true
    }
}
