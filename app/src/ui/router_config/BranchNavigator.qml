import QtQuick
import Stelo

// The pages of one shell branch, following the router's stack of that branch.
RouteStackView {
    id: navigator

    required property SteloRouter router
    required property int branch

    objectName: "branch" + branch
    pageFor: location => pages.pageFor(router.match(location))
    Component.onCompleted: resetTo(router.branchStack(branch))

    ShellPages {
        id: pages
        router: navigator.router
    }

    Connections {
        target: navigator.router
        function onBranchPushed(branch, location) {
            if (branch === navigator.branch)
                navigator.pushRoute(location, false);
        }
        function onBranchPopped(branch) {
            if (branch === navigator.branch)
                navigator.pop();
        }
        function onBranchReset(branch) {
            if (branch === navigator.branch)
                navigator.resetTo(navigator.router.branchStack(branch));
        }
    }
}
