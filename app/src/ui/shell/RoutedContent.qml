import QtQuick
import Stelo

// The page of the router's current location.
Item {
    id: content

    required property SteloRouter router

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (content.router.page) {
            case SteloRouter.Lite:
                return liteApp;
            case SteloRouter.VideoPlayer:
                return videoPlayerApp;
            case SteloRouter.Error:
                return errorPage;
            default:
                return fullApp;
            }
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
        FullVideoPlayerApp {
            playList: content.router.playList
            startIndex: content.router.videoIndex
        }
    }

    Component {
        id: errorPage
        PlaceholderPage {
            title: content.router.error
        }
    }
}
