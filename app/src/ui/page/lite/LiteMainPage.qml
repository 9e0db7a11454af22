import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The lite edition's whole window: the title bar over a master-detail screen, the searchable
// list of supported games at the left, the selected game's panels at the right and the update
// bar under the list. It puts the tray icon up while it lives.
Rectangle {
    id: page

    property real designScale: 1
    readonly property LiteMainPageViewModel viewModel: vm
    readonly property string liteTitle: F.productName

    objectName: "LiteMainPage"
    color: "black"

    LiteMainPageViewModel {
        id: vm
        Component.onCompleted: start()
    }

    // A failed list load is told as a toast once the reload ends (the page outlives it).
    function refresh() {
        vm.reload().then(result => {
            if (!page.visible)
                return;
            if (result === ModResult.NetworkError)
                ToastHelper.simpleShow(page, S.str_network_load_failed, XTheme.fontMinorInfo());
            else if (result === ModResult.JsonLoadFailed)
                ToastHelper.simpleShow(page, S.str_data_load_failed, XTheme.fontMinorInfo());
        });
    }

    MainPageTray {
        id: tray
        objectName: "liteTray"
        tag: "LiteMainPage"
        window: page.Window.window
    }

    Component.onCompleted: tray.start()

    ActionBar {
        id: titleBar
        objectName: "liteTitleBar"
        width: parent.width
        title: page.liteTitle
        onCloseRequested: tray.closeWindow()
    }

    BasePageState {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        pageName: "_LiteMainPageState"
        viewModel: vm
        loading: Component {
            LitePanes {
                list: Component {
                    LoadingView {
                        topMargin: 77
                    }
                }
                detail: Component {
                    LiteDetailSkeleton {}
                }
            }
        }
        body: Component {
            LitePanes {
                list: Component {
                    LiteGameListPane {
                        viewModel: vm
                        onRefreshRequested: page.refresh()
                    }
                }
                detail: Component {
                    LiteDetailPane {
                        game: vm.selectedGame
                        viewModel: vm
                    }
                }
            }
        }
    }
}
