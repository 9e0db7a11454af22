import QtQuick
import Stelo

// An icon of the title bar: the picture centred in a 48 x 48 box that lightens on hover and
// press (sizes in design units).
MouseGestureDetector {
    id: button

    property string path
    property real iconSize: 32
    property string name

    width: Units.dp(48)
    height: Units.dp(48)
    highlight: true
    tapEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: name

    SvgAsset {
        x: (button.width - width) / 2
        y: (button.height - height) / 2
        width: Units.dp(button.iconSize)
        height: Units.dp(button.iconSize)
        path: button.path
    }
}
