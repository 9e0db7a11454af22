import QtQuick
import Stelo

// A grid of equal items that sizes itself to its content and does not scroll: as many columns
// as fit its width (FixedSizeGridDelegate), items from `model` made by `delegate` (which takes
// `modelData` and `index` as required properties).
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
    // The part of the grid on screen, in its own pixels; items outside it are hidden and so
    // cost nothing to draw. A scrolling parent sets them.
    property real visibleTop: -Infinity
    property real visibleBottom: Infinity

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
        delegate: grid.delegate
        onItemAdded: (index, item) => grid.place(index, item)
    }

    // Bound, so that a new width or scale moves the item.
    function place(index, item) {
        item.x = Qt.binding(() => Units.dp(layout.itemOffset(index, grid.columns, grid.crossAxisExtent).x));
        item.y = Qt.binding(() => Units.dp(layout.itemOffset(index, grid.columns, grid.crossAxisExtent).y));
        item.width = Qt.binding(() => Units.dp(grid.itemWidth));
        item.height = Qt.binding(() => Units.dp(grid.itemHeight));
        item.visible = Qt.binding(() => item.y + item.height >= grid.visibleTop && item.y <= grid.visibleBottom);
    }
}
