import QtQuick
import Stelo

// The refresh control of the lite list: turning and deaf while the automatic check runs; else a
// tap asks for a reload.
Item {
    id: control

    required property LiteMainPageViewModel viewModel

    signal refreshRequested

    objectName: "liteRefresh"
    width: Units.dp(48)
    height: Units.dp(48)

    TurningPicture {
        anchors.centerIn: parent
        size: 32
        visible: control.viewModel.autoLoading
    }

    SvgAsset {
        anchors.centerIn: parent
        width: Units.dp(32)
        height: Units.dp(32)
        visible: !control.viewModel.autoLoading
        path: "images/ic_loading.svg"
    }

    MouseGestureDetector {
        anchors.fill: parent
        visible: !control.viewModel.autoLoading
        tapEnabled: true
        highlight: true
        Accessible.role: Accessible.Button
        Accessible.name: "refresh"
        onTapped: control.refreshRequested()
    }
}
