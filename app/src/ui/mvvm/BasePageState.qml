import QtQuick
import Stelo

// The base of every page: give it the page's view model, a `pageName` for its log lines and the
// builders; it shows `body` for `normal`, `loading` and `empty` for theirs, and nothing for the
// other states. The view changes only when the shown state does; parts of the body that show other
// view-model fields bind to them directly. The view model is disposed with the page.
//
//     BasePageState {
//         pageName: "_GamePageState"
//         viewModel: GamePageViewModel {}
//         body: Component { ... }
//     }
Item {
    id: page

    property alias viewModel: state.viewModel
    property alias pageName: state.pageName
    readonly property alias animState: state.animState
    readonly property alias shownState: state.shownState
    property Component body
    property Component loading
    property Component empty

    SingleViewModelState {
        id: state
    }

    Loader {
        objectName: "pageContent"
        anchors.fill: parent
        sourceComponent: {
            switch (state.shownState) {
            case PageState.Normal:
                return page.body;
            case PageState.Loading:
                return page.loading;
            case PageState.Empty:
                return page.empty;
            default:
                return null;
            }
        }
    }
}
