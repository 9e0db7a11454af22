import QtQuick
import Stelo

// The page of each shell route, from the router's match of its location. Every match is one of
// the shell's routes ("/modelViewer" is the last).
QtObject {
    id: pages

    property SteloRouter router: null

    readonly property Component gamePage: Component {
        GamePage {}
    }
    readonly property Component placeholder: Component {
        PlaceholderPage {}
    }
    readonly property Component gameDetail: Component {
        GameDetailPage {}
    }
    readonly property Component videoPage: Component {
        VideoPage {}
    }

    function pageFor(match) {
        switch (match.path) {
        case "/game":
            return {
                component: gamePage,
                properties: {
                    router: pages.router
                }
            };
        case "/game/detail":
            return {
                component: gameDetail,
                properties: {
                    objectName: "GameDetailPage",
                    router: pages.router,
                    parameters: {
                        gameId: match.gameId,
                        appId: match.appId,
                        platform: match.platform
                    }
                }
            };
        case "/video3d":
            return {
                component: videoPage,
                properties: {
                    router: router
                }
            };
        case "/videoOrvex":
            return page("VideoOrvexPage", "Orvex视频3D正在开发中，敬请期待");
        case "/model3d":
            return page("Model3dPage", "3D模型AI生成器正在开发中，敬请期待");
        default:
            return page("ModelViewerPage", "3D模型查看器正在开发中，敬请期待");
        }
    }

    function page(name, title) {
        return {
            component: placeholder,
            properties: {
                objectName: name,
                title: title
            }
        };
    }
}
