import QtQuick
import QtTest
import Stelo

Item {
    id: root
    width: 960
    height: 600

    Component {
        id: contentComponent
        RoutedContent {
            anchors.fill: parent
        }
    }

    SteloTestCase {
        name: "Shell"

        // The agreement was accepted before: no dialog over the pages.
        function prepare() {
            TestSupport.setStoredBool("_agreement_accepted", true);
        }

        function visiblePage(content, name) {
            const page = findChild(content, name);
            if (page === null)
                return false;
            for (let item = page; item !== null && item !== content; item = item.parent) {
                if (!item.visible || item.opacity === 0)
                    return false;
            }
            return true;
        }

        function test_aDetailPageIsKeptAcrossATabSwitch() {
            const router = TestSupport.newRouter();
            const content = createTemporaryObject(contentComponent, root, { router: router });
            tryVerify(() => visiblePage(content, "GamePage"));
            verify(findChild(content, "branch1") === null);

            router.push(router.gameDetailLocation("42", "a&b", "steam"));
            tryVerify(() => visiblePage(content, "GameDetailPage"));
            const detail = findChild(content, "GameDetailPage");
            compare(detail.parameters.appId, "a&b");
            compare(detail.parameters.platform, "steam");
            tryCompare(detail.parent, "progress", 1, framesWaitMs);

            router.goBranch(1);
            tryVerify(() => visiblePage(content, "VideoPage"));
            verify(!visiblePage(content, "GameDetailPage"));
            router.goBranch(0);
            tryVerify(() => visiblePage(content, "GameDetailPage"));
            compare(findChild(content, "GameDetailPage"), detail);

            router.pop();
            tryVerify(() => visiblePage(content, "GamePage"));
            tryVerify(() => findChild(content, "GameDetailPage") === null, framesWaitMs);
        }

        function test_pushedPagesComeInWithTheRouteTransition() {
            const router = TestSupport.newRouter();
            const content = createTemporaryObject(contentComponent, root, { router: router });
            router.push(router.gameDetailLocation("1", "2", "epic"));
            const detail = findChild(content, "GameDetailPage");
            const routePage = detail.parent;
            verify(routePage.progress < 1);
            verify(routePage.opacity < 1 && routePage.scale < 1);
            tryCompare(routePage, "progress", 1, framesWaitMs);
            compare(routePage.scale, 1);
            compare(routePage.opacity, 1);
        }

        function test_placeholderPagesShowTheirTextsInTheCjkFont() {
            const router = TestSupport.newRouter();
            const content = createTemporaryObject(contentComponent, root, { router: router });
            const pages = [
                [2, "VideoOrvexPage", "Orvex视频3D正在开发中，敬请期待", "page_video_orvex"],
                [3, "Model3dPage", "3D模型AI生成器正在开发中，敬请期待", "page_model3d"],
                [4, "ModelViewerPage", "3D模型查看器正在开发中，敬请期待", "page_model_viewer"]
            ];
            for (const [branch, name, text, screen] of pages) {
                router.goBranch(branch);
                tryVerify(() => visiblePage(content, name));
                const label = findChild(findChild(content, name), "placeholderText");
                compare(label.text, text);
                compare(label.font.family, "NotoSansSC-Regular");
                compare(label.font.weight, 500);
                drawFrame(label);
                verify(TestSupport.grab(label, screen));
                const origin = label.mapToItem(root, 0, 0);
                verify(TestSupport.lightPixels(origin.x, origin.y, label.width, label.height) > 50, name);
            }
        }
    }
}
