import QtQuick
import Stelo

// An SVG picture of the assets in the brand theme ("images/ic_close.svg"), fitted inside the
// box and centred; the box stays empty until the picture is drawn.
Image {
    id: picture

    property string path

    source: path.length > 0 ? "image://brandsvg/" + path : ""
    sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
    fillMode: Image.PreserveAspectFit
    horizontalAlignment: Image.AlignHCenter
    verticalAlignment: Image.AlignVCenter
    asynchronous: true
    // A theme change must not be answered from the pixmap cache.
    cache: false
}
