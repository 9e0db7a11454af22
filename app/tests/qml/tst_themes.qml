import QtQuick
import QtTest
import Stelo

// The pages in each colour theme. Plain pictures are drawn as stored, white on the dark bar and
// panels, in every theme; only the brand's own pictures take the brand colours.
Item {
    id: root
    width: 1600
    height: 1000

    Component {
        id: contentComponent
        RoutedContent {
            width: 960
            height: 600
        }
    }

    Component {
        id: liteComponent
        LiteApp {
            width: 1430
            height: 1000
        }
    }

    Component {
        id: panelsComponent
        Rectangle {
            property var game
            width: 1400
            height: 900
            color: "#222222"
            Column {
                x: 40
                y: 40
                spacing: 40
                GameSteloStatusWidget {
                    objectName: "statusPanel"
                    game: parent.parent.game
                    fullEdition: true
                    startAction: game => true
                    preferAction: (game, prefer3D) => {}
                }
                GameSteloInfoWidget {
                    objectName: "infoPanel"
                    width: 1300
                    game: parent.parent.game
                    updateModAction: game => true
                    reinstallModAction: game => true
                    reConfigAction: game => true
                    updateConfigAction: game => true
                }
            }
        }
    }

    SteloTestCase {
        name: "Themes"

        // The agreement was accepted before: no dialog over the pages.
        function prepare() {
            TestSupport.setStoredBool("_agreement_accepted", true);
        }

        function cleanup() {
            TestSupport.setTheme("official");
            TestSupport.setProduct("stelo");
        }

        function themes() {
            return [
                { tag: "official", theme: "official", primary: "#1A7AFF", onPrimary: "#FFFFFF" },
                { tag: "brava", theme: "brava", primary: "#FFD595", onPrimary: "#000000" },
                { tag: "koloss", theme: "koloss", primary: "#00FF71", onPrimary: "#000000" }
            ];
        }

        function useTheme(data) {
            TestSupport.setTheme(data.theme);
            compare(XColors.primary, Qt.color(data.primary));
            compare(XColors.onPrimary, Qt.color(data.onPrimary));
        }

        // Light pixels of an item's area in the last grab.
        function lightIn(item) {
            const p = item.mapToItem(null, 0, 0);
            return TestSupport.lightPixels(p.x, p.y, item.width, item.height);
        }

        function verifyDrawnLight(parent, names, what) {
            for (const name of names) {
                const item = findChild(parent, name);
                verify(item !== null, name);
                verify(lightIn(item) > 0, what + ": " + name + " is drawn light");
            }
        }

        // Every shown item of that name below item.
        function shownNamed(item, name) {
            if (!item.visible)
                return [];
            let found = item.objectName === name ? [item] : [];
            for (let i = 0; i < item.children.length; ++i)
                found = found.concat(shownNamed(item.children[i], name));
            return found;
        }

        function test_mainPageAndUpdateCentre_data() {
            return themes();
        }

        // The full edition's window at its default size and scale.
        function test_mainPageAndUpdateCentre(data) {
            Units.scale = 0.6;
            useTheme(data);
            LibraryFixture.library.setGames([{
                        "gameId": 1,
                        "name": "Apex",
                        "modState": "steloInstalled",
                        "platform": "steam",
                        "showTag": 1
                    }]);
            const content = createTemporaryObject(contentComponent, root, { router: TestSupport.newRouter() });
            tryVerify(() => findChild(content, "GamePage") !== null);
            const page = findChild(content, "FullMainPage");
            tryVerify(() => findChild(page, "sectionTriangle") !== null);
            mouseMove(root, 1500, 900);
            waitForAnimations(200);
            drawFrame(page);
            verify(TestSupport.grab(page, "theme_" + data.theme + "_main_page"));

            const bar = findChild(page, "actionBar");
            verifyDrawnLight(bar, ["otaIconButton", "aboutIcon", "minimizeButton", "maximizeButton",
                                   "closeButton"], "title bar");
            verifyDrawnLight(page, ["searchIcon", "sortButton", "refreshButton", "sectionTriangle"], "game page");
            const icons = shownNamed(findChild(page, "tabColumn"), "groupIcon");
            compare(icons.length, data.theme === "brava" ? 1 : 2, "the video group shows except with brava");
            for (const icon of icons)
                verify(lightIn(icon) > 5, "group icon drawn light");
            const selected = findChild(findChild(page, "tab0"), "tabBackground").mapToItem(null, 10, 10);
            comparePixel(selected.x, selected.y, data.primary, "selected tab in the brand colour");

            mouseClick(findChild(bar, "otaIconButton"));
            tryCompare(bar.otaDialog, "opened", true, framesWaitMs);
            const centre = bar.otaDialog.contentItem;
            waitForAnimations(200);
            drawFrame(centre);
            verify(TestSupport.grab(centre, "theme_" + data.theme + "_update_centre"));
            verify(lightIn(findChild(centre, "otaDialogClose")) > 5, "update centre's close icon drawn light");
            bar.otaDialog.dismiss();
            tryCompare(bar.otaDialog, "showing", false, framesWaitMs);
        }

        function test_detailPanels_data() {
            return themes();
        }

        // Plain pictures stay white; the check of a completed configuration is a brand picture and
        // takes the colour on primary.
        function test_detailPanels(data) {
            useTheme(data);
            const done = createTemporaryObject(panelsComponent, root, {
                game: TestSupport.game({ modState: "steloInstalled", configState: "installed" })
            });
            mouseMove(root, 1590, 990);
            tryVerify(() => findChild(done, "chipIcon") !== null && findChild(done, "launchButton") !== null);
            waitForAnimations(200);
            drawFrame(done);
            verify(TestSupport.grab(done, "theme_" + data.theme + "_detail_panels"));
            verifyDrawnLight(done, ["infoTipIcon"], "detail");
            const check = findChild(done, "chipIcon");
            if (data.theme === "official")
                verify(lightIn(check) > 5, "official check drawn white");
            else
                compare(lightIn(check), 0, "brand check drawn in the colour on primary");
            const launch = findChild(done, "launchButton");
            const edge = launch.mapToItem(null, 4, launch.height / 2);
            comparePixel(edge.x, edge.y, data.primary, "launch button in the brand colour");

            done.destroy();
            const open = createTemporaryObject(panelsComponent, root, {
                game: TestSupport.game({ modState: "steloInstalled", configState: "notInstall" })
            });
            tryVerify(() => findChild(open, "chipIcon") !== null);
            waitForAnimations(200);
            drawFrame(open);
            verify(TestSupport.grab(open, "theme_" + data.theme + "_detail_not_configured"));
            verify(lightIn(findChild(open, "chipIcon")) > 5, "the not-configured mark is drawn light");
        }

        function test_litePage_data() {
            return themes();
        }

        // The 3D mark takes the colour on primary only on the selected row.
        function test_litePage(data) {
            useTheme(data);
            TestSupport.setProduct("steloLite");
            LibraryFixture.library.setGames([{
                        "gameId": 7,
                        "name": "Apex",
                        "modState": "steloInstalled",
                        "platform": "steam",
                        "showTag": 0
                    }, {
                        "gameId": 8,
                        "name": "Deep Space",
                        "modState": "steloInstalled",
                        "platform": "steam",
                        "showTag": 0
                    }]);
            const app = createTemporaryObject(liteComponent, root);
            const lite = findChild(app, "LiteMainPage");
            tryCompare(lite.viewModel, "pageState", PageState.Normal);
            tryCompare(lite.viewModel, "selectedGameId", 7);
            const list = findChild(app, "liteGameList");
            tryCompare(list, "count", 2);
            mouseMove(root, 1590, 990);
            waitForAnimations(200);
            drawFrame(app);
            verify(TestSupport.grab(app, "theme_" + data.theme + "_lite_page"));

            const selected = list.itemAtIndex(0);
            const other = list.itemAtIndex(1);
            const rowPoint = selected.mapToItem(null, 4, selected.height / 2);
            comparePixel(rowPoint.x, rowPoint.y, data.primary, "selected row in the brand colour");
            verify(lightIn(findChild(other, "rowMark3D")) > 5, "an unselected row's mark is drawn white");
            const mark = findChild(selected, "rowMark3D");
            if (data.theme === "official") {
                verify(lightIn(mark) > 5, "the selected mark in white on primary");
            } else {
                compare(lightIn(mark), 0, "the selected mark in the colour on primary");
                const centre = mark.mapToItem(null, mark.width / 2, mark.height / 2);
                let dark = 0;
                for (let dx = -mark.width / 2; dx < mark.width / 2; ++dx) {
                    const c = rgba(TestSupport.pixel(centre.x + dx, centre.y));
                    dark += c[0] < 60 && c[1] < 60 && c[2] < 60 ? 1 : 0;
                }
                verify(dark > 0, "the mark's strokes are drawn dark across its middle");
            }
            verifyDrawnLight(findChild(app, "liteTitleBar"), ["closeButton"], "lite title bar");
        }
    }
}
