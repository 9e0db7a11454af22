import QtQuick
import Stelo

// One of the brand's own pictures ("images/ic_check.svg"): the official blue and white are
// recoloured to the brand theme's primary and on-primary colours.
SvgAsset {
    brand: true
}
