import QtQuick
import Stelo

// One page on a route stack, with the route transition: `progress` runs 0 to 1 as the page comes
// in (1 to 0 as it leaves) and sets its scale and opacity (FadeTransition). The page is made
// from `page` with `pageProperties` and fills the route.
Item {
    id: routePage

    property real progress: 1
    property Component page
    property var pageProperties: ({})
    property Item item: null

    scale: FadeTransition.scaleAt(progress)
    opacity: FadeTransition.opacityAt(progress)
    transformOrigin: Item.Center

    Component.onCompleted: {
        item = page.createObject(routePage, pageProperties);
        if (item)
            item.anchors.fill = routePage;
    }
}
