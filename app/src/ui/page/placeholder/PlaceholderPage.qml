import QtQuick
import Stelo

// Stands in for a page that is not built yet: its text centred on the page background.
Rectangle {
    id: page

    property string title
    // The route's parameters, for the page that will take this one's place.
    property var parameters: ({})

    color: "#1e1e1e"

    StyledText {
        objectName: "placeholderText"
        anchors.centerIn: parent
        textStyle: XTheme.fontSubTitle()
        text: page.title
    }
}
