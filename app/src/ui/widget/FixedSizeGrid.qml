import QtQuick
import Stelo

// A grid of equal items that sizes itself to its content and does not scroll: as many columns
// as fit its width (FixedSizeGridDelegate), items from `model` made by `delegate` (which takes
// `modelData` as a required property). Only the rows near the part on screen have items: a
// scrolling parent sets that part, and the items of rows that leave it are handed the rows that
// come in. A jump hands its items two rows a frame, the rows on screen first, and a shorter list
// removes the items it no longer needs two rows a frame, hidden meanwhile, so that no frame waits
// for the whole screen's items. A delegate that draws below its cell (a name under a cover) says
// how far in pixels through an `overhang` property: the grid's height takes that in after the last
// row, so a scrolling parent can show the last row whole, while the rows keep their stride.
Item {
    id: grid

    property var model: []
    property Component delegate
    property real itemWidth: 0
    property real itemHeight: 0
    property real mainAxisSpacing: 0
    property real crossAxisSpacing: 0
    readonly property real crossAxisExtent: width / Units.scale
    readonly property int columns: layout.crossAxisCount(crossAxisExtent)
    readonly property alias count: window.count
    // The part of the grid on screen, in its own pixels. A scrolling parent sets them.
    property real visibleTop: -Infinity
    property real visibleBottom: Infinity
    // Rows kept beyond each edge of the part on screen, so that a row has its pictures when it
    // scrolls in.
    readonly property int spareRows: 1
    readonly property real rowStride: Units.dp(itemHeight + mainAxisSpacing)
    readonly property bool bounded: isFinite(visibleTop) && isFinite(visibleBottom) && rowStride > 0

    // All delegates draw alike; a slot's delegate stands for them.
    readonly property real overhang: {
        const item = (cells.count, cells.itemAt(0));
        return item && item.overhang !== undefined ? Math.max(0, item.overhang) : 0;
    }

    implicitHeight: Units.dp(layout.mainAxisExtent(window.count, columns)) + (window.count > 0 ? overhang : 0)

    FixedSizeGridDelegate {
        id: layout
        itemWidth: grid.itemWidth
        itemHeight: grid.itemHeight
        mainAxisSpacing: grid.mainAxisSpacing
        crossAxisSpacing: grid.crossAxisSpacing
    }

    GridWindowModel {
        id: window
        source: grid.model
        start: grid.bounded ? Math.max(0, Math.floor(grid.visibleTop / grid.rowStride) - grid.spareRows) * grid.columns : 0
        size: grid.bounded ? (Math.ceil((grid.visibleBottom - grid.visibleTop) / grid.rowStride) + 1 + 2 * grid.spareRows)
                             * grid.columns : count
        handOverLimit: grid.bounded && grid.Window.window !== null ? 2 * grid.columns : 0
        onPendingChanged: {
            if (pending)
                nextFrame.arm(grid.Window.window);
        }
    }

    AfterFrame {
        id: nextFrame
        onDrawn: {
            window.handOn();
            if (window.pending)
                nextFrame.arm(grid.Window.window);
        }
    }

    Repeater {
        id: cells
        model: window
        delegate: grid.delegate
        onItemAdded: (slot, item) => grid.place(slot, item)
    }

    // Bound, so that a moved window, an item handed its new place, a new width or scale moves the
    // item, and a slot that waits for its removal hides it.
    function place(slot, item) {
        item.x = Qt.binding(() => Units.dp(layout.itemOffset((window.first, window.itemIndex(slot)), grid.columns,
                                                             grid.crossAxisExtent).x));
        item.y = Qt.binding(() => Units.dp(layout.itemOffset((window.first, window.itemIndex(slot)), grid.columns,
                                                             grid.crossAxisExtent).y));
        item.width = Qt.binding(() => Units.dp(grid.itemWidth));
        item.height = Qt.binding(() => Units.dp(grid.itemHeight));
        item.visible = Qt.binding(() => (window.first, window.shows(slot)));
    }
}
