import QtQuick
import Stelo

// Its content with the application's own pointer drawn above it, following hover and moves.
Item {
    id: page

    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    CustomCursorPainter {
        id: painter
        objectName: "customCursorPainter"
        enabled: false
    }

    HoverHandler {
        onPointChanged: painter.updateCursorPosition(point.position)
    }

    PointHandler {
        acceptedButtons: Qt.AllButtons
        onPointChanged: if (active) painter.updateCursorPosition(point.position)
    }
}
