#pragma once

// A 1280 × 720 window that shows the player page, for the tests and benchmarks that open it with
// their own play list and router (initial properties "playList" and "router").

namespace stelo::test {

inline constexpr const char *kPlayerPageScene = R"(
import QtQuick
import Stelo

Window {
    id: root
    width: 1280
    height: 720
    visible: true
    color: "black"

    property var playList: []
    property SteloRouter router: null

    FullVideoPlayerApp {
        anchors.fill: parent
        playList: root.playList
        startIndex: 0
        router: root.router
    }
}
)";

} // namespace stelo::test
