import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The two orders of the library, the current one marked; a choice closes the menu.
Popup {
    id: menu

    property int current: GameSort.Date

    signal chosen(int sort)

    objectName: "sortMenu"
    padding: 0
    background: Rectangle {
        color: "#2A2A2A"
        radius: Units.dp(6)
    }

    contentItem: Column {
        Repeater {
            model: [{
                    "sort": GameSort.Date,
                    "label": S.str_sort_by_add_order
                }, {
                    "sort": GameSort.Alphabetical,
                    "label": S.str_sort_alphabetical
                }]

            MouseGestureDetector {
                required property var modelData
                readonly property bool marked: modelData.sort === menu.current
                objectName: "sortEntry_" + modelData.sort
                width: Units.dp(194)
                height: Units.dp(48)
                tapEnabled: true
                highlight: true
                Accessible.role: Accessible.MenuItem
                Accessible.name: modelData.label
                onTapped: {
                    menu.chosen(modelData.sort);
                    menu.close();
                }

                Rectangle {
                    width: parent.width
                    height: parent.height
                    radius: Units.dp(6)
                    color: parent.marked ? Qt.rgba(XColors.primaryVariant.r, XColors.primaryVariant.g,
                                                   XColors.primaryVariant.b, 0.2) : "transparent"
                    border.width: parent.marked ? Units.dp(2) : 0
                    border.color: XColors.primaryVariant

                    StyledText {
                        anchors.centerIn: parent
                        text: modelData.label
                        textStyle: XFonts.t18()
                    }
                }
            }
        }
    }
}
