import QtQuick
import Stelo

// A grid of equal items that sizes itself to its content and does not scroll: as many columns
// as fit its width (FixedSizeGridDelegate), items from `model` made by `delegate` (which reads
// `modelData` and `index`).
Item {
    id: grid

    property alias model: repeater.model
    property Component delegate
    property real itemWidth: 0
    property real itemHeight: 0
    property real mainAxisSpacing: 0
    property real crossAxisSpacing: 0
    readonly property real crossAxisExtent: width / Units.scale
    readonly property int columns: layout.crossAxisCount(crossAxisExtent)
    readonly property alias count: repeater.count

    implicitHeight: Units.dp(layout.mainAxisExtent(repeater.count, columns))

    FixedSizeGridDelegate {
        id: layout
        itemWidth: grid.itemWidth
        itemHeight: grid.itemHeight
        mainAxisSpacing: grid.mainAxisSpacing
        crossAxisSpacing: grid.crossAxisSpacing
    }

    Repeater {
        id: repeater

        // The loaded item reads modelData and index from its Loader, the object of its context:
        // names of the place the delegate is written in would hide context properties.
        Loader {
            required property var modelData
            required property int index
            readonly property point offset: layout.itemOffset(index, grid.columns, grid.crossAxisExtent)
            x: Units.dp(offset.x)
            y: Units.dp(offset.y)
            width: Units.dp(grid.itemWidth)
            height: Units.dp(grid.itemHeight)
            sourceComponent: grid.delegate
        }
    }
}
