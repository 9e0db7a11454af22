import QtQuick
import Stelo

// Stands in for a page that is not built yet: its text centred over whatever lies behind the
// page (the content area's pattern in the shell).
Rectangle {
    id: page

    property string title
    // The route's parameters, for the page that will take this one's place.
    property var parameters: ({})

    color: "transparent"

    StyledText {
        objectName: "placeholderText"
        anchors.centerIn: parent
        textStyle: XTheme.fontSubTitle()
        text: page.title
    }
}
