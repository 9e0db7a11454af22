import QtQuick
import QtQuick.Controls.Basic
import Stelo

// The full edition's game library: the search field over the page-state switch; in the normal
// state the tab chips with their counts, the sort menu and the refresh control above the
// foldable sections of converted, unconverted and native 3D games. The page keeps 36 units free at
// its left and right, so that nothing touches the window's edge.
Item {
    id: page

    property SteloRouter router: null
    readonly property GamePageViewModel viewModel: vm
    readonly property var chipTabs: [GamePageTab.AllSupport, GamePageTab.Installed3D, GamePageTab.NotStelo,
        GamePageTab.Origin3D]
    readonly property var sectionTabs: [GamePageTab.Installed3D, GamePageTab.NotStelo, GamePageTab.Origin3D]

    objectName: "GamePage"
    readonly property real sideInset: Units.dp(36)

    GamePageViewModel {
        id: vm
        Component.onCompleted: start()
    }

    SteloSearchBar {
        id: searchBar
        objectName: "gameSearchBar"
        anchors.left: parent.left
        anchors.leftMargin: page.sideInset
        anchors.top: parent.top
        width: Units.dp(368)
        hint: S.str_searching_game
        onSearchChanged: text => vm.filter(text)
    }

    BasePageState {
        anchors.top: searchBar.bottom
        anchors.topMargin: Units.dp(24)
        anchors.left: parent.left
        anchors.leftMargin: page.sideInset
        anchors.right: parent.right
        anchors.rightMargin: page.sideInset
        anchors.bottom: parent.bottom
        pageName: "_GamePageState"
        viewModel: vm
        loading: Component {
            LoadingView {}
        }
        body: Component {
            Item {
                objectName: "gameBody"

                Item {
                    id: controls
                    width: parent.width
                    height: Math.max(chips.height, Units.dp(48))

                    Flow {
                        id: chips
                        objectName: "tabChips"
                        anchors.left: parent.left
                        anchors.right: sortButton.left
                        anchors.rightMargin: Units.dp(24)
                        spacing: Units.dp(16)

                        Repeater {
                            model: page.chipTabs

                            TabChip {
                                required property int modelData
                                objectName: "chip_" + modelData
                                // The titles follow the language.
                                title: (S.str_game, vm.tabTitle(modelData))
                                count: (vm.dataRevision, vm.gamePageCount(modelData))
                                visible: count > 0
                                selected: vm.selectTab === modelData
                                onTapped: vm.selectTab = modelData
                            }
                        }
                    }

                    SvgAsset {
                        anchors.centerIn: sortButton
                        width: Units.dp(32)
                        height: Units.dp(32)
                        path: "images/ic_sort.svg"
                    }

                    MouseGestureDetector {
                        id: sortButton
                        objectName: "sortButton"
                        anchors.right: refreshButton.left
                        anchors.rightMargin: Units.dp(16)
                        anchors.top: parent.top
                        width: Units.dp(48)
                        height: Units.dp(48)
                        tapEnabled: true
                        highlight: true
                        Accessible.role: Accessible.Button
                        Accessible.name: "sort"
                        onTapped: sortMenu.visible ? sortMenu.close() : sortMenu.open()

                        GameSortMenu {
                            id: sortMenu
                            y: sortButton.height
                            x: sortButton.width - width
                            current: vm.gameSort
                            onChosen: sort => vm.gameSort = sort
                        }
                    }

                    SvgAsset {
                        anchors.centerIn: refreshButton
                        width: Units.dp(32)
                        height: Units.dp(32)
                        path: "images/ic_loading.svg"
                    }

                    MouseGestureDetector {
                        id: refreshButton
                        objectName: "refreshButton"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        width: Units.dp(48)
                        height: Units.dp(48)
                        tapEnabled: true
                        highlight: true
                        Accessible.role: Accessible.Button
                        Accessible.name: "refresh"
                        onTapped: vm.reload()
                    }
                }

                Flickable {
                    id: scroller
                    objectName: "gameScroller"
                    anchors.top: controls.bottom
                    anchors.topMargin: Units.dp(24)
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    clip: true
                    contentHeight: sections.height
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}

                    Column {
                        id: sections
                        width: scroller.width
                        spacing: Units.dp(24)

                        Repeater {
                            model: page.sectionTabs

                            FoldableSection {
                                id: section
                                required property int modelData
                                readonly property var games: (vm.dataRevision, vm.gamePageData(modelData))
                                objectName: "section_" + modelData
                                width: sections.width
                                title: (S.str_game, vm.tabTitle(modelData))
                                count: games.length
                                visible: (vm.selectTab === GamePageTab.AllSupport
                                          || vm.selectTab === modelData) && games.length > 0
                                folded: (vm.revision, vm.isCollapsed(modelData))
                                onToggle: vm.expandOrCollapseTab(modelData)
                                body: Component {
                                    FixedSizeGrid {
                                        objectName: "grid_" + section.modelData
                                        model: section.games
                                        itemWidth: 190
                                        itemHeight: 325
                                        mainAxisSpacing: 16
                                        crossAxisSpacing: 24
                                        visibleTop: scroller.contentY - section.y - section.bodyY
                                        visibleBottom: visibleTop + scroller.height
                                        delegate: Component {
                                            GameCard {
                                                required property var modelData
                                                game: modelData
                                                onOpen: location => {
                                                    if (page.router)
                                                        page.router.push(location);
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
