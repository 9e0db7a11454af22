import QtQuick
import Stelo

// A white10 line one unit thick with 20 units of space above and below.
Item {
    implicitWidth: parent ? parent.width : 0
    implicitHeight: Units.dp(41)

    Rectangle {
        y: Units.dp(20)
        width: parent.width
        // Never thinner than a pixel: at small scales a thinner line may cover no pixel at all.
        height: Math.max(1, Units.dp(1))
        color: "#1AFFFFFF"
    }
}
