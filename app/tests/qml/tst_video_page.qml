import QtQuick
import QtTest
import Stelo

Rectangle {
    id: root
    width: 1400
    height: 900
    color: "#101010"

    Component {
        id: pageComponent
        VideoPage {
            anchors.fill: parent
        }
    }

    SteloTestCase {
        id: testCase
        name: "VideoPage"

        function prepare() {
            VideoLibrary.reset();
        }

        function openPage(router) {
            const page = createTemporaryObject(pageComponent, root, { router: router || null });
            verify(page);
            drawFrame(page);
            return page;
        }

        function card(page, name) {
            const found = findChild(page, "videoCard_" + name);
            verify(found, "card " + name);
            return found;
        }

        function sectionOf(page, tab) {
            return findChild(page, "videoSection" + tab);
        }

        function test_emptyLibraryShowsItsPictureAndText() {
            const page = openPage();
            tryCompare(page.viewModel, "pageState", PageState.Empty);
            const text = findChild(page, "emptyText");
            verify(text);
            compare(text.text, "No videos available");
            const picture = findChild(page, "emptyPicture");
            tryCompare(picture, "status", Image.Ready);
            drawFrame(page);
            verify(TestSupport.grab(root, "video_page_empty"));
            const at = picture.mapToItem(root, 0, 0);
            verify(TestSupport.lightPixels(at.x, at.y, picture.width, picture.height) > 0, "the empty picture is drawn");
            // The header with the add button stays above the empty view.
            verify(findChild(page, "addVideoButton").visible);
        }

        function test_oneVideoShowsOverviewAndItsFormatOnly() {
            VideoLibrary.add(VideoLibrary.makeFile("deep.mp4"), true, 1);
            const page = openPage();
            tryCompare(page.viewModel, "pageState", PageState.Normal);
            const overview = findChild(page, "videoTab0");
            const deep = findChild(page, "videoTab1");
            verify(overview.visible && deep.visible);
            compare(overview.label, "Overview");
            compare(deep.label, "3D Video (1)");
            verify(!findChild(page, "videoTab2").visible);
            verify(!findChild(page, "videoTab3").visible);
            verify(sectionOf(page, VideoPageTab.Video3D).visible);
            verify(!sectionOf(page, VideoPageTab.Video2D).visible);
            verify(!sectionOf(page, VideoPageTab.VideoUndefined).visible);
            compare(findChild(card(page, "deep.mp4"), "cardBadge").path, "images/ic_video_card_3d.svg");

            drawFrame(page);
            verify(TestSupport.grab(root, "video_page_one_3d"));
            // The selected chip is filled with the brand colour.
            const at = overview.mapToItem(root, 8, overview.height / 2);
            comparePixel(at.x, at.y, XColors.primary, "selected chip");
        }

        // At the full edition's scale a card's name, whose text keeps its size, needs more than
        // the cell leaves under the picture: scrolled to its end, the page shows the last row's
        // names whole.
        function test_theLastRowsNamesShowWholeAtTheEnd() {
            Units.scale = 0.6;
            for (let i = 1; i <= 48; ++i)
                VideoLibrary.add(VideoLibrary.makeFile("clip" + i + ".mp4"), true, i);
            const page = openPage();
            tryCompare(page.viewModel, "pageState", PageState.Normal);
            const scroller = findChild(page, "videoSections");
            tryVerify(() => scroller.contentHeight > scroller.height);
            scroller.contentY = scroller.contentHeight - scroller.height;
            // The oldest video comes last.
            const last = card(page, "clip1.mp4");
            const name = findChild(last, "cardName");
            verify(name.height >= name.implicitHeight, "name box " + name.height + " for text " + name.implicitHeight);
            drawFrame(page);
            verify(TestSupport.grab(root, "video_page_last_row"));

            const top = name.mapToItem(scroller, 0, 0);
            verify(top.y + name.height <= scroller.height + 0.01, "name bottom " + (top.y + name.height) + " in " + scroller.height);
            const box = name.mapToItem(root, 0, 0);
            const third = name.height / 3;
            verify(TestSupport.lightPixels(box.x, box.y + 2 * third, name.width, third) > 0, "the name's feet drawn");
        }

        function test_setTo2DMovesTheCard() {
            VideoLibrary.add(VideoLibrary.makeFile("turn.mp4"), true, 1);
            const page = openPage();
            const turn = card(page, "turn.mp4");
            mouseClick(turn, 100, 100, Qt.RightButton);
            const menu = findChild(page, "videoRightMenu");
            tryVerify(() => menu.opened, framesWaitMs);
            compare(menu.itemAt(0).text, "Set to 2D");
            mouseClick(menu.itemAt(0));
            tryVerify(() => sectionOf(page, VideoPageTab.Video2D).visible, framesWaitMs);
            verify(!sectionOf(page, VideoPageTab.Video3D).visible);
            tryCompare(findChild(card(page, "turn.mp4"), "cardBadge"), "path", "images/ic_video_card_2d.svg");
            compare(findChild(page, "videoTab2").label, "2D Video (1)");
            drawFrame(page);
            verify(TestSupport.grab(root, "video_page_set_2d"));
        }

        function test_aDeletedFileIsLeftOutOfThePlaylist() {
            const gone = VideoLibrary.makeFile("gone.mp4");
            const here = VideoLibrary.makeFile("here.mp4");
            VideoLibrary.add(gone, true, 2);
            VideoLibrary.add(here, true, 1);
            verify(VideoLibrary.removeFile(gone));
            const router = TestSupport.newRouter();
            const page = openPage(router);

            mouseClick(card(page, "here.mp4"), 100, 100);
            tryCompare(router, "page", SteloRouter.VideoPlayer);
            compare(router.videoIndex, 0);
            compare(router.playList.length, 1);
            compare(router.playList[0].path, here);

            // The first card's file is gone: the dialog offers to remove the record.
            router.pop();
            mouseClick(card(page, "gone.mp4"), 100, 100);
            const dialog = findChild(page, "missingVideoDialog");
            tryVerify(() => dialog.showing, framesWaitMs);
            compare(router.page, SteloRouter.Shell);
            drawFrame(page);
            verify(TestSupport.grab(root, "video_page_missing_file"));
            dialog.confirm();
            tryVerify(() => !dialog.showing, framesWaitMs);
            tryCompare(findChild(page, "videoTab1"), "label", "3D Video (1)");
        }
    }
}
