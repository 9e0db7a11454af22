import QtQuick
import Qt5Compat.GraphicalEffects
import Stelo

// A square picture of the assets ("images/ic_download.svg"), `size` units wide, drawn as stored,
// recoloured as a brand picture, or painted over in one colour.
Item {
    id: icon

    property string path
    property real size: 32
    // Transparent: the picture's own colours.
    property color tint: "transparent"
    property bool brand: false

    implicitWidth: Units.dp(size)
    implicitHeight: Units.dp(size)

    SvgAsset {
        id: picture
        anchors.fill: parent
        path: icon.path
        brand: icon.brand
        visible: icon.tint.a === 0
    }
    ColorOverlay {
        anchors.fill: parent
        source: picture
        color: icon.tint
        visible: icon.tint.a > 0
    }
}
