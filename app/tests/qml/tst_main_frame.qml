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
        name: "MainFrame"

        // The agreement was accepted before: no dialog over the page.
        function prepare() {
            Units.scale = 0.6;
            TestSupport.setStoredBool("_agreement_accepted", true);
        }

        function mainPage() {
            const content = createTemporaryObject(contentComponent, root, { router: TestSupport.newRouter() });
            tryVerify(() => findChild(content, "FullMainPage") !== null);
            const page = findChild(content, "FullMainPage");
            tryVerify(() => findChild(page, "GamePage") !== null);
            return page;
        }

        function topLeftOf(item) {
            return item.mapToItem(root, 0, 0);
        }

        function test_titleBarAndTabColumnWithMyGamesSelected() {
            const page = mainPage();
            const tab = findChild(page, "tab0");
            const other = findChild(page, "tab1");
            verify(tab !== null && other !== null);
            compare(findChild(tab, "tabText").text, "My Games");
            compare(findChild(page, "actionBarTitle").text, F.productName);
            // Full edition at 0.6 px a unit: bar 74 units, column 358 units.
            compare(Units.scale, 0.6);
            compare(findChild(page, "actionBar").height, Units.dp(74));
            compare(findChild(page, "tabColumn").width, Units.dp(358));
            waitForAnimations(100);
            drawFrame(page);
            verify(TestSupport.grab(page, "main_frame_960x600"));

            const selected = topLeftOf(findChild(tab, "tabBackground"));
            comparePixel(selected.x + 10, selected.y + 10, XColors.primary, "selected tab");
            const plain = topLeftOf(findChild(other, "tabBackground"));
            verify(rgba(TestSupport.pixel(plain.x + 10, plain.y + 10))[0] < 60, "an unselected tab has no fill");
            verify(TestSupport.lightPixels(24, 0, 400, 74 * 0.6) > 20, "logo and title are drawn");
            const area = topLeftOf(findChild(page, "contentArea"));
            const background = rgba(TestSupport.pixel(area.x + 300, area.y + 500));
            verify(background[0] >= 0x1C && background[0] <= 0x30, "patterned background " + background);

            mouseClick(other);
            compare(page.viewModel.selectTab, 1);
            compare(page.router.branchIndex, 1);
            mouseClick(findChild(page, "tab1"));
            compare(page.viewModel.selectTab, 1);
            mouseClick(tab);
            compare(page.router.branchIndex, 0);
        }

        function test_aboutDialogShowsTheProductAndOpensTheLegalPages() {
            const page = mainPage();
            const bar = findChild(page, "actionBar");
            mouseClick(findChild(bar, "aboutIcon"));
            tryCompare(bar.aboutDialog, "opened", true, framesWaitMs);
            const panel = bar.aboutDialog.contentItem;
            compare(findChild(panel, "aboutTitle").text, F.productName);
            verify(findChild(panel, "aboutVersion").text.startsWith("Version Number "));
            compare(panel.width, 900 * 0.6);
            waitForAnimations(100);
            drawFrame(panel);
            verify(TestSupport.grab(panel, "about_dialog"));
            const link = findChild(panel, "aboutUserAgreement");
            const corner = topLeftOf(panel);
            comparePixel(corner.x + panel.width / 2, corner.y + 2, "#222222", "panel fill over the dimmed window");

            mouseClick(link);
            tryVerify(() => TestSupport.openedAddresses().indexOf(F.userAgreementUrl) >= 0);
            mouseClick(findChild(panel, "aboutClose"));
            tryCompare(bar.aboutDialog, "showing", false, framesWaitMs);
        }

        function test_updateIconOpensOneDismissibleUpdateCentre() {
            const page = mainPage();
            const bar = findChild(page, "actionBar");
            verify(!findChild(bar, "otaBadge").visible);
            mouseClick(findChild(bar, "otaIconButton"));
            tryCompare(bar.otaDialog, "opened", true, framesWaitMs);
            const content = bar.otaDialog.contentItem;
            verify(findChild(content, "otaDialogClose").visible);
            verify(findChild(content, "otaRow" + OtaCenter.appModule) !== null);
            bar.launchUpdateDialog(false);
            compare(bar.otaDialog.contentItem, content);
            bar.launchUpdateDialog(true);
            verify(!findChild(content, "otaDialogClose").visible, "a forced update turns the open centre forced");
            compare(bar.otaDialog.barrierDismissible, false);
            bar.otaDialog.dismiss();
            tryCompare(bar.otaDialog, "showing", false, framesWaitMs);
        }
    }
}
