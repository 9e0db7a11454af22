import QtQuick
import Stelo

// An SVG picture of the assets ("images/ic_close.svg") drawn as stored, fitted inside the box and
// centred; the box stays empty until the picture is drawn. A brand picture (BrandSvgAsset) is
// recoloured to the brand theme instead.
Image {
    id: picture

    property string path
    property bool brand: false

    source: path.length > 0 ? "image://" + (brand ? "brandsvg" : "svgasset") + "/" + path : ""
    sourceSize: Qt.size(Math.ceil(width), Math.ceil(height))
    fillMode: Image.PreserveAspectFit
    horizontalAlignment: Image.AlignHCenter
    verticalAlignment: Image.AlignVCenter
    asynchronous: true
    // A theme change must not be answered from the pixmap cache.
    cache: false
}
