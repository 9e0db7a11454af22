import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The sort button and its menu, which hangs below it moved 160 to the left (less where the window
// ends): by order of adding or by first letter; the current order is framed. The entries are as
// wide as the longer label needs.
MouseGestureDetector {
    id: button

    required property VideoPageViewModel viewModel

    objectName: "videoSortButton"
    width: Units.dp(32)
    height: Units.dp(32)
    tapEnabled: true
    highlight: true
    Accessible.role: Accessible.Button
    Accessible.name: "sort"
    onTapped: menu.opened ? menu.close() : menu.open()

    SvgAsset {
        anchors.fill: parent
        path: "images/ic_sort.svg"
    }

    Popup {
        id: menu
        objectName: "videoSortMenu"
        x: -Units.dp(160)
        y: button.height + Units.dp(10)
        padding: 0
        margins: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        enter: null
        exit: null

        background: Rectangle {
            color: "#E6222222"
            radius: Units.dp(6)
            border.width: 1
            border.color: "#33FFFFFF"
        }

        readonly property var options: [
            { sort: VideoSort.Date, label: S.str_sort_by_add_order },
            { sort: VideoSort.Alphabetical, label: S.str_sort_alphabetical }
        ]
        readonly property real entryWidth: Math.max(Units.dp(194), labels.widest + 2 * Units.dp(16))

        WidestText {
            id: labels
            texts: menu.options.map(option => option.label)
        }

        contentItem: Column {
            padding: (Units.dp(213) - Units.dp(194)) / 2

            Repeater {
                model: menu.options

                MouseGestureDetector {
                    id: option

                    required property var modelData
                    readonly property bool current: button.viewModel.videoSort === modelData.sort

                    objectName: "sortOption" + modelData.sort
                    width: menu.entryWidth
                    height: Units.dp(48)
                    tapEnabled: true
                    highlight: true
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: modelData.label
                    onTapped: {
                        button.viewModel.videoSort = modelData.sort;
                        menu.close();
                    }

                    Rectangle {
                        width: option.width
                        height: option.height
                        radius: Units.dp(6)
                        color: option.current ? Qt.rgba(XColors.primaryVariant.r, XColors.primaryVariant.g,
                                                        XColors.primaryVariant.b, 0.2) : "transparent"
                        border.width: option.current ? Units.dp(2) : 0
                        border.color: XColors.primaryVariant

                        StyledText {
                            anchors.centerIn: parent
                            text: option.modelData.label
                            textStyle: XFonts.t18()
                        }
                    }
                }
            }
        }
    }
}
