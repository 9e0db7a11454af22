import QtQuick
import Stelo

// The local video library: a fixed header (search field, add button) over the page state's
// content: the format tabs, the sort menu and the sections of cards, or the loading or empty
// view. Adding picks a file and asks for its format; a card plays its section in the player.
// The page keeps 36 units free at its left and right, so that nothing touches the window's edge.
Item {
    id: page

    property SteloRouter router
    readonly property alias viewModel: model

    objectName: "VideoPage"
    readonly property real sideInset: Units.dp(36)

    function tabTitle(tab) {
        switch (tab) {
        case VideoPageTab.Video3D:
            return S.str_3d_video;
        case VideoPageTab.Video2D:
            return S.str_2d_video;
        case VideoPageTab.VideoUndefined:
            return S.str_undefined_format;
        default:
            return S.str_overview;
        }
    }

    function addVideo() {
        model.pickVideo().then(outcome => {
            if (outcome === "exists")
                ToastHelper.simpleShow(page, S.str_video_already_exists, XTheme.fontSubTitle());
            else if (outcome === "picked")
                formatDialog.show();
        });
    }

    function openMedia(tab, media) {
        model.openMedia(tab, media.id).then(opened => {
            if (opened.action === "missing") {
                missingDialog.media = media;
                missingDialog.show();
            } else if (opened.action === "play" && page.router) {
                page.router.push(page.router.videoPlayerLocation(opened.index), opened.playList);
            }
        });
    }

    function showVideoRightMenu(media, item, position) {
        const at = item.mapToItem(page, position.x, position.y);
        rightMenu.media = media;
        rightMenu.popup(page, at.x, at.y);
    }

    Row {
        id: header
        objectName: "videoHeader"
        x: page.sideInset
        width: parent.width - 2 * page.sideInset
        height: Units.dp(48)

        SteloSearchBar {
            objectName: "videoSearch"
            width: Units.dp(368)
            height: parent.height
            hint: S.str_search_videos
            onSearchChanged: text => model.filter(text)
        }

        Item {
            width: parent.width - Units.dp(368) - addButton.width
            height: 1
        }

        MouseGestureDetector {
            id: addButton
            objectName: "addVideoButton"
            width: Units.dp(48)
            height: Units.dp(48)
            tapEnabled: true
            highlight: true
            Accessible.role: Accessible.Button
            Accessible.name: "add video"
            onTapped: page.addVideo()

            BrandSvgAsset {
                anchors.centerIn: parent
                width: Units.dp(36)
                height: Units.dp(36)
                path: "images/ic_add.svg"
            }
        }
    }

    BasePageState {
        id: pageState
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.leftMargin: page.sideInset
        anchors.right: parent.right
        anchors.rightMargin: page.sideInset
        anchors.bottom: parent.bottom
        pageName: "_VideoPageState"
        viewModel: VideoPageViewModel {
            id: model
        }
        body: Component {
            VideoPageBody {
                viewModel: model
                tabTitle: page.tabTitle
                onOpen: (tab, media) => page.openMedia(tab, media)
                onContextMenu: (media, item, position) => page.showVideoRightMenu(media, item, position)
            }
        }
        loading: Component {
            VideoPageLoading {}
        }
        empty: Component {
            VideoPageEmpty {}
        }
    }

    VideoFormatDialog {
        id: formatDialog
        onChosen: is3D => model.addPicked(is3D)
        onClosed: model.dropPicked()
    }

    SteloAlertDialog {
        id: missingDialog

        property var media: ({})

        objectName: "missingVideoDialog"
        message: S.str_video_delete_tips
        onConfirm: model.removeMissingMedia(media.id).then(() => missingDialog.dismiss())
        onCancel: dismiss()
    }

    VideoRightMenu {
        id: rightMenu
        onSetFormat: model.toggleFormat(media.id)
        onRemove: model.removeMedia(media.id)
    }

    Component.onCompleted: model.init()
}
