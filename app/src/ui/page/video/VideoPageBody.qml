import QtQuick
import Stelo

// The library's normal view: the format tabs with the sort button at their right, and below
// them the 3D, 2D and undefined sections, scrolling.
Item {
    id: pageBody

    required property VideoPageViewModel viewModel
    property var tabTitle

    signal open(int tab, var media)
    signal contextMenu(var media, Item item, point position)

    // The videos of each tab, following every change of the view model.
    function videosOf(tab) {
        viewModel.revision;
        return viewModel.videos(tab);
    }

    objectName: "videoPageBody"

    Item {
        id: tabRow
        y: Units.dp(36)
        width: parent.width
        height: Math.max(chips.implicitHeight, sortButton.height)

        // Chips 16 apart, lines 10 apart.
        Flow {
            id: chips
            objectName: "videoTabs"
            width: parent.width - sortButton.width - Units.dp(16)
            spacing: Units.dp(10)

            Repeater {
                model: [VideoPageTab.All, VideoPageTab.Video3D, VideoPageTab.Video2D, VideoPageTab.VideoUndefined]

                Item {
                    id: tabItem

                    required property int modelData
                    readonly property int videoCount: pageBody.videosOf(modelData).length

                    visible: videoCount > 0
                    width: chip.width + Units.dp(6)
                    height: chip.height

                    TabChip {
                        id: chip
                        objectName: "videoTab" + tabItem.modelData
                        title: pageBody.tabTitle(tabItem.modelData)
                        count: tabItem.modelData === VideoPageTab.All ? -1 : tabItem.videoCount
                        selected: pageBody.viewModel.selectTab === tabItem.modelData
                        onTapped: pageBody.viewModel.selectTab = tabItem.modelData
                    }
                }
            }
        }

        VideoSortButton {
            id: sortButton
            anchors.right: parent.right
            anchors.top: parent.top
            viewModel: pageBody.viewModel
        }
    }

    Flickable {
        objectName: "videoSections"
        anchors.top: tabRow.bottom
        anchors.topMargin: Units.dp(16)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: sections.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: sections
            width: parent.width
            spacing: Units.dp(24)

            Repeater {
                model: [VideoPageTab.Video3D, VideoPageTab.Video2D, VideoPageTab.VideoUndefined]

                FoldableSection {
                    id: section

                    required property int modelData
                    readonly property var videos: pageBody.videosOf(modelData)

                    objectName: "videoSection" + modelData
                    width: sections.width
                    visible: videos.length > 0 && (pageBody.viewModel.selectTab === VideoPageTab.All
                                                   || pageBody.viewModel.selectTab === modelData)
                    height: visible ? implicitHeight : 0
                    title: pageBody.tabTitle(modelData)
                    count: videos.length
                    folded: pageBody.viewModel.collapsedTabs.indexOf(modelData) >= 0
                    onToggle: pageBody.viewModel.expandOrCollapseTab(modelData)
                    body: Component {
                        FixedSizeGrid {
                            width: section.width
                            model: section.videos
                            itemWidth: 354
                            itemHeight: 232
                            mainAxisSpacing: 16
                            crossAxisSpacing: 24
                            delegate: Component {
                                VideoCard {
                                    id: card
                                    required property var modelData
                                    objectName: "videoCard_" + card.modelData.name
                                    media: card.modelData
                                    onOpen: pageBody.open(section.modelData, card.modelData)
                                    onContextMenu: (item, position) => pageBody.contextMenu(card.modelData, item,
                                                                                             position)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
