import QtQuick
import Stelo

// One game of the library: its name and Back, the banner with the launch and install area and
// the uninstall action over it, the basic information and the 3D settings. The view model finds
// the game from the route and follows the mod repository; the panels are rebuilt from each new
// game record and hand their actions to the view model.
BasePageState {
    id: page

    property SteloRouter router
    // The route's gameId, appId and platform.
    property var parameters: ({})

    pageName: "_GameDetailPageState"
    viewModel: GameDetailPageViewModel {
        gameId: page.parameters.gameId ?? ""
        appId: page.parameters.appId ?? ""
        platform: page.parameters.platform ?? ""
    }
    Component.onCompleted: viewModel.init()

    body: Component {
        GameDetailBody {
            model: page.viewModel
            onBackRequested: page.router.pop()
        }
    }
}
