import QtQuick
import Stelo

// The full edition's main page: the title bar, the tab column on the left and the selected
// branch of the shell over the patterned background. It puts the tray icon up while it lives.
Rectangle {
    id: page

    required property SteloRouter router
    property real designScale: 1
    readonly property FullMainPageViewModel viewModel: pageState.viewModel
    readonly property alias actionBar: actionBar

    objectName: "FullMainPage"
    color: "black"

    FullMainPageState {
        id: pageState
        window: page.Window.window
    }

    ActionBar {
        id: actionBar
        width: parent.width
        title: pageState.liteTitle
        draggable: true
        showMinimize: true
        showMaximize: true
        onCloseRequested: pageState.closeWindow()
    }

    Rectangle {
        id: tabColumn
        objectName: "tabColumn"
        y: actionBar.height
        width: Units.dp(358)
        height: parent.height - actionBar.height
        color: "#E6000000"

        Flickable {
            anchors.fill: parent
            contentHeight: tabs.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: tabs
                x: Units.dp(36)
                width: tabColumn.width - 2 * Units.dp(36)
                topPadding: Units.dp(20)
                bottomPadding: Units.dp(20)

                Repeater {
                    model: page.viewModel.groups

                    Column {
                        id: group
                        required property var modelData
                        width: tabs.width

                        Row {
                            objectName: "tabGroup"
                            height: Units.dp(68)
                            spacing: Units.dp(8)
                            SvgAsset {
                                objectName: "groupIcon"
                                anchors.verticalCenter: parent.verticalCenter
                                width: Units.dp(40)
                                height: Units.dp(40)
                                path: group.modelData.icon
                            }
                            StyledText {
                                anchors.verticalCenter: parent.verticalCenter
                                textStyle: XTheme.fontSubTitle()
                                text: group.modelData.title
                            }
                        }

                        Repeater {
                            model: group.modelData.tabs
                            FullTabItem {
                                required property var modelData
                                width: group.width
                                tab: modelData.tab
                                text: modelData.text
                                viewModel: page.viewModel
                                router: page.router
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: contentArea
        objectName: "contentArea"
        anchors.left: tabColumn.right
        anchors.right: parent.right
        anchors.top: tabColumn.top
        anchors.bottom: parent.bottom
        color: "#1E1E1E"
        clip: true

        MaskPattern {}

        ShellBranches {
            objectName: "shellBranches"
            anchors.fill: parent
            router: page.router
        }
    }

    AgreementDialog {
        id: agreement
        objectName: "agreementDialog"
    }

    Component.onCompleted: {
        pageState.start();
        agreement.showIfNeeded();
    }
}
