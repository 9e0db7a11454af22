import QtQuick
import QtTest
import Stelo
import SteloTest

Item {
    id: root
    width: 400
    height: 300

    Component {
        id: pageComponent
        BasePageState {
            anchors.fill: parent
            pageName: "_TestPageState"
            body: Component { Item { objectName: "body" } }
            loading: Component { Item { objectName: "loadingView" } }
            empty: Component { Item { objectName: "emptyView" } }
        }
    }

    Component {
        id: viewModelComponent
        TestViewModel {}
    }

    SteloTestCase {
        name: "PageState"

        function shown(page) {
            const content = findChild(page, "pageContent");
            return content.item ? content.item.objectName : "";
        }

        function test_aReadyViewModelShowsItsBodyAtOnce() {
            const viewModel = createTemporaryObject(viewModelComponent, root);
            viewModel.setState(PageState.Normal);
            const page = createTemporaryObject(pageComponent, root, { viewModel: viewModel });
            verify(page.animState.complete);
            compare(shown(page), "body");
        }

        function test_theViewFollowsTheState() {
            const viewModel = createTemporaryObject(viewModelComponent, root);
            const page = createTemporaryObject(pageComponent, root, { viewModel: viewModel });
            compare(shown(page), "");
            viewModel.setState(PageState.Loading);
            compare(shown(page), "loadingView");
            const loadingView = findChild(page, "pageContent").item;
            viewModel.setState(PageState.Loading);
            compare(findChild(page, "pageContent").item, loadingView);
            viewModel.setState(PageState.Empty);
            compare(shown(page), "emptyView");
            viewModel.setState(PageState.Error);
            compare(shown(page), "");
            viewModel.setState(PageState.Normal);
            compare(shown(page), "body");
        }
    }
}
