import QtQuick
import Stelo

// One tab of the main page's column: brand coloured while selected; a tap selects it and shows
// its branch (again, when it is already selected, which keeps the branch's open page).
Item {
    id: item

    required property int tab
    required property string text
    required property FullMainPageViewModel viewModel
    required property SteloRouter router
    readonly property bool selected: viewModel !== null && viewModel.selectTab === tab

    objectName: "tab" + tab
    height: Units.dp(58) + 2 * Units.dp(5)

    MouseGestureDetector {
        id: detector
        y: Units.dp(5)
        width: parent.width
        height: Units.dp(58)
        highlight: true
        tapEnabled: true
        Accessible.role: Accessible.PageTab
        Accessible.name: item.text
        onTapped: {
            if (item.viewModel.selectTab !== item.tab)
                item.viewModel.selectTab = item.tab;
            item.router.goBranch(item.tab);
        }

        Rectangle {
            objectName: "tabBackground"
            width: detector.width
            height: detector.height
            radius: Units.dp(6)
            color: item.selected ? XColors.primary : "transparent"

            MaybeMarqueeText {
                objectName: "tabText"
                anchors.left: parent.left
                anchors.leftMargin: Units.dp(48)
                anchors.right: parent.right
                anchors.rightMargin: Units.dp(24)
                anchors.verticalCenter: parent.verticalCenter
                text: item.text
                textStyle: item.selected ? XTheme.fontPriorityTitle(XColors.onPrimary) : XTheme.fontSubTitle()
                scroll: item.selected || detector.mouseState !== MouseState.Normal
            }
        }
    }
}
