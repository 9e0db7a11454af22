import QtQuick

// The brand pattern repeated over a pane at a scale of 3.5: one picture pixel is 1/3.5 logical
// pixel. It fills its parent and clips to it.
Item {
    anchors.fill: parent
    clip: true

    Image {
        width: parent.width * 3.5
        height: parent.height * 3.5
        scale: 1 / 3.5
        transformOrigin: Item.TopLeft
        fillMode: Image.Tile
        source: "qrc:/assets/images/bg_mask.png"
    }
}
