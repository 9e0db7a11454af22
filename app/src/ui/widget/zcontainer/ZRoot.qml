import QtQuick
import Stelo

// A part of the interface that is drawn for the left and the right eye while the z switch is on:
// squeezed into the left half and again into the right half. Pointer input still reaches the
// subtree where it lies.
Item {
    id: root

    default property alias content: body.data
    readonly property bool enableZ: render.enableZ

    ZRootState {
        id: zState
    }

    Item {
        id: body
        anchors.fill: parent
        clip: true
    }

    // Renders the subtree into a texture while z is on; draws nothing itself. The layer rests
    // while z is off instead of going: making a new one when z turns on again keeps the render
    // thread busy long enough for the UI thread to wait on it at its next sync.
    ShaderEffectSource {
        id: layerSource
        width: 0
        height: 0
        sourceItem: body
        live: render.enableZ
        hideSource: render.enableZ
        textureMirroring: ShaderEffectSource.NoMirroring
    }

    RenderZRoot {
        id: render
        objectName: "renderZRoot"
        anchors.fill: parent
        child: body
        layerSource: layerSource
        enableZ: zState.enableZ
        translateRightEye: zState.translateRightEye
    }
}
