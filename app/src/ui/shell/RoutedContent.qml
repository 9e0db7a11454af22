import QtQuick
import Stelo

// The router's top level: the full edition's shell, with the player above it when pushed (it
// covers the whole window), or the lite shell, or the page of a location no route matches.
RouteStackView {
    id: content

    required property SteloRouter router

    pageFor: entry => {
        switch (entry.page) {
        case SteloRouter.Lite:
            return { component: liteApp, properties: {} };
        case SteloRouter.VideoPlayer:
            return { component: videoPlayerApp, properties: { playList: entry.playList, startIndex: entry.videoIndex, router: content.router } };
        case SteloRouter.Error:
            return { component: errorPage, properties: { title: entry.error } };
        default:
            return { component: fullApp, properties: {} };
        }
    }
    Component.onCompleted: resetTo(router.rootEntries())

    Connections {
        target: content.router
        function onRootPushed() {
            const entries = content.router.rootEntries();
            content.pushRoute(entries[entries.length - 1], false);
        }
        function onRootPopped() {
            content.pop();
        }
        function onRootReset() {
            content.resetTo(content.router.rootEntries());
        }
    }

    Component {
        id: liteApp
        LiteApp {}
    }

    Component {
        id: fullApp
        FullApp {
            router: content.router
        }
    }

    Component {
        id: videoPlayerApp
        FullVideoPlayerApp {}
    }

    Component {
        id: errorPage
        PlaceholderPage {
            objectName: "RouteErrorPage"
            color: "#1E1E1E"
        }
    }
}
