import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The two orders of the library, the current one marked; a choice closes the menu. The entries
// are as wide as the longer label needs, and the menu stays inside the window.
Popup {
    id: menu

    property int current: GameSort.Date

    signal chosen(int sort)

    readonly property var options: [{
            "sort": GameSort.Date,
            "label": S.str_sort_by_add_order
        }, {
            "sort": GameSort.Alphabetical,
            "label": S.str_sort_alphabetical
        }]
    readonly property real entryWidth: Math.max(Units.dp(194), labels.widest + 2 * Units.dp(16))

    objectName: "sortMenu"
    padding: 0
    margins: 0
    // A press on the sort control itself toggles the menu there.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    background: Rectangle {
        color: "#2A2A2A"
        radius: Units.dp(6)
    }

    contentItem: Column {
        Repeater {
            model: menu.options

            MouseGestureDetector {
                id: entry
                required property var modelData
                readonly property bool marked: modelData.sort === menu.current
                objectName: "sortEntry_" + modelData.sort
                width: menu.entryWidth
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
                    color: entry.marked ? Qt.rgba(XColors.primaryVariant.r, XColors.primaryVariant.g,
                                                   XColors.primaryVariant.b, 0.2) : "transparent"
                    border.width: entry.marked ? Units.dp(2) : 0
                    border.color: XColors.primaryVariant

                    StyledText {
                        anchors.centerIn: parent
                        text: entry.modelData.label
                        textStyle: XFonts.t18()
                    }
                }
            }
        }
    }

    WidestText {
        id: labels
        texts: menu.options.map(option => option.label)
    }
}
