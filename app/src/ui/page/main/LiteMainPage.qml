import QtQuick
import Stelo

// The lite edition's main page.
PlaceholderPage {
    property real designScale: 1

    objectName: "LiteMainPage"
    title: "LiteMainPage"
}
