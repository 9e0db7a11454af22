import QtQuick
import QtTest
import Stelo

Rectangle {
    id: root
    width: 1600
    height: 1000
    color: "black"

    Component {
        id: statusComponent
        GameSteloStatusWidget {
            x: 40
            y: 40
            fullEdition: true
            startAction: game => true
            preferAction: (game, prefer3D) => {}
        }
    }

    Component {
        id: infoComponent
        GameSteloInfoWidget {
            y: 20
            width: 1400
            updateModAction: game => true
            reinstallModAction: game => true
            reConfigAction: game => true
            updateConfigAction: game => true
        }
    }

    Component {
        id: uninstallComponent
        UninstallGameModWidget {
            x: 40
            y: 40
        }
    }

    // As the full edition's detail page has it in a 960 pixels wide window, beside the tabs.
    Component {
        id: basicInfoComponent
        GameBasicInfoWidget {
            width: 960 - Units.dp(358)
        }
    }

    SteloTestCase {
        name: "GamePanels"

        // Lives as long as TestSupport's signal reaches it: a spy made for one test and gone
        // with it would still be called by the tasks of later tests.
        SignalSpy {
            id: outcomes
            target: TestSupport
            signalName: "laterResolved"
        }

        function centreOf(item) {
            return item.mapToItem(root, item.width / 2, item.height / 2);
        }

        function cleanup() {
            Units.scale = 1;
        }

        // At the full edition's 0.6 a unit the one-unit divider between the quality settings and
        // the key guide is still drawn.
        function test_theDividerAboveTheKeyGuideShowsAtTheFullEditionScale() {
            Units.scale = 0.6;
            const panel = createTemporaryObject(infoComponent, root, { game: TestSupport.game({}) });
            tryVerify(() => findChild(panel, "keyGuide") !== null);
            const config = findChild(panel, "configSection");
            const guide = findChild(panel, "keyGuide");
            drawFrame(panel);
            verify(TestSupport.grab(panel, "detail_key_guide_divider_0.6"));
            const top = config.mapToItem(root, 0, config.height).y;
            const bottom = guide.mapToItem(root, 0, 0).y;
            const x = guide.mapToItem(root, 20, 0).x;
            let lit = 0;
            // The box is 0x212121; the white10 line over it is about 0x37.
            for (let y = Math.floor(top); y < Math.ceil(bottom); ++y)
                lit += rgba(TestSupport.pixel(x, y))[0] > 0x2C ? 1 : 0;
            verify(lit >= 1, "a divider between " + top + " and " + bottom);
        }

        function test_aFailedInstallShowsItsToastOnlyWhileThePanelIsThere() {
            const failing = createTemporaryObject(statusComponent, root, {
                game: TestSupport.game({ modState: "steloNotInstall", configState: "notInstall" }),
                installAction: game => TestSupport.later("modDownloadFailed", 50)
            });
            const install = findChild(failing, "installButton");
            verify(install !== null);
            verify(findChild(failing, "launchButton") !== null);
            mouseClick(install);
            tryVerify(() => toastTexts().indexOf(S.str_mod_download_failed) >= 0, 20000);
            failing.destroy();
            tryVerify(() => toastTexts().length === 0, framesWaitMs);

            // A quiet outcome, and a failure that arrives after the panel went: no toast.
            const quiet = createTemporaryObject(statusComponent, root, {
                game: TestSupport.game({ modState: "steloNotInstall", configState: "notInstall" }),
                installAction: game => TestSupport.later("jsonLoadFailed", 10)
            });
            outcomes.clear();
            mouseClick(findChild(quiet, "installButton"));
            tryCompare(outcomes, "count", 1, 20000);
            compare(toastTexts(), []);
            quiet.installAction = game => TestSupport.later("modInstallFailed", 200);
            mouseClick(findChild(quiet, "installButton"));
            quiet.destroy();
            tryCompare(outcomes, "count", 2, 20000);
            compare(toastTexts(), []);
        }

        // A click on the run-mode button opens its menu, a second click on it closes the menu.
        function test_theRunModeButtonTogglesItsMenu() {
            const area = createTemporaryObject(statusComponent, root, {
                game: TestSupport.game({ modState: "steloInstalled", configState: "success" })
            });
            tryVerify(() => findChild(area, "runModeButton") !== null);
            const button = findChild(area, "runModeButton");
            const menu = findChild(button, "runModeMenu");
            mouseClick(button);
            tryVerify(() => menu.opened, framesWaitMs);
            mouseClick(button);
            tryVerify(() => !menu.visible, framesWaitMs);
            wait(0);
            verify(!menu.visible, "the menu stays closed");
        }

        function test_updatableGameShowsTheRedDotAndABrandLaunch() {
            const area = createTemporaryObject(statusComponent, root, {
                game: TestSupport.game({ modState: "steloNeedUpdate", configState: "needUpdate" })
            });
            const dot = findChild(area, "redDot");
            const launch = findChild(area, "launchButton");
            tryVerify(() => dot !== null && dot.visible && launch !== null);
            compare(findChild(area, "statusText").text, S.str_updatable_3d_quality);
            mouseMove(root, 1500, 900);
            tryCompare(launch, "mouseState", MouseState.Normal);
            drawFrame(area);
            verify(TestSupport.grab(area, "detail_status_need_update"));
            const centre = centreOf(dot);
            comparePixel(centre.x, centre.y, "#E63812", "red dot");
            const box = findChild(area, "statusBox");
            const boxTop = box.mapToItem(root, box.width, 0);
            // The dot sits 5 units from the box's top and right edges.
            compare(Math.round(centre.x), Math.round(boxTop.x - 5 - 6));
            compare(Math.round(centre.y), Math.round(boxTop.y + 5 + 6));
            const edge = launch.mapToItem(root, 4, launch.height / 2);
            comparePixel(edge.x, edge.y, XColors.primary, "launch background");
        }

        function test_configurationErrorWithAndWithoutAGuide() {
            const withGuide = createTemporaryObject(infoComponent, root, {
                game: TestSupport.game({ configState: "configError", configStateCode: 2,
                                         tutorialUrl: "https://guide.example/fix" })
            });
            const tip = findChild(withGuide, "stateTip");
            tryVerify(() => tip !== null);
            verify(tip.visible);
            compare(findChild(withGuide, "chipText").text, S.str_auto_config_failed);
            drawFrame(withGuide);
            verify(TestSupport.grab(withGuide, "detail_config_error_guide"));
            const chipText = findChild(withGuide, "chipText");
            const chip = findChild(withGuide, "configChip");
            const border = chip.mapToItem(root, 0.5, chip.height / 2);
            comparePixel(border.x, border.y, "#E63812", "chip border");

            mouseMove(tip, tip.width / 2, tip.height / 2);
            tryVerify(() => tip.opened, framesWaitMs);
            compare(findChild(tip, "stateTipText").text, S.str_target_dir_error);
            compare(findChild(tip, "stateTipLink").text, S.str_view_solutions);
            withGuide.destroy();

            const noGuide = createTemporaryObject(infoComponent, root, {
                game: TestSupport.game({ configState: "configError", configStateCode: 2 })
            });
            tryVerify(() => findChild(noGuide, "stateTip") !== null);
            verify(!findChild(noGuide, "stateTip").visible);
            drawFrame(noGuide);
            verify(TestSupport.grab(noGuide, "detail_config_error_no_guide"));
        }

        function test_onlyWebTutorialLinksAreOpened() {
            const before = TestSupport.openedAddresses().length;
            for (const [address, opened] of [["file:///usr/bin/xterm", false], ["https://guide.example/fix", true]]) {
                const panel = createTemporaryObject(infoComponent, root, {
                    game: TestSupport.game({ configState: "manualInstall", tutorialUrl: address })
                });
                const tip = findChild(panel, "stateTip");
                tryVerify(() => tip !== null && tip.visible);
                mouseClick(tip, tip.width / 2, tip.height / 2);
                tryVerify(() => tip.opened, framesWaitMs);
                const link = findChild(tip, "stateTipLink");
                const popup = findChild(tip, "infoTipPopup");
                tryVerify(() => link.width > 0 && popup.opacity === 1, framesWaitMs);
                // A refused address is refused while the click is handled; the web address
                // clicked after it is then the first one the opener records.
                mouseClick(link);
                if (opened)
                    tryVerify(() => TestSupport.openedAddresses().length === before + 1, 20000);
                panel.destroy();
                mouseMove(root, 1500, 900);
            }
            compare(TestSupport.openedAddresses().slice(before), ["https://guide.example/fix"]);
        }

        function test_failedUpdateShowsItsToast() {
            const panel = createTemporaryObject(infoComponent, root, {
                game: TestSupport.game({ modState: "steloNeedUpdate" }),
                updateModAction: game => TestSupport.later(false, 20)
            });
            const link = findChild(panel, "updateModLink");
            tryVerify(() => link !== null && link.visible);
            mouseClick(link);
            tryVerify(() => toastTexts().indexOf(S.str_component_update_failed) >= 0, 20000);
            tryVerify(() => toastTexts().length === 0, framesWaitMs);
        }

        // At the full edition's scale, a long installation path ends inside its panel, shortened
        // in the middle.
        function test_aLongInstallationPathEndsInsideItsPanel() {
            Units.scale = 0.6;
            const longPath = "D:\\SteamLibrary\\steamapps\\common\\WARHAMMER MEGA COLLECTION - DELUXE EDITION\\Binaries\\Win64";
            verify(longPath.length >= 80);
            LibraryFixture.storeInstalledApp("2310", longPath);
            try {
                const panel = createTemporaryObject(basicInfoComponent, root,
                                                    { game: TestSupport.game({ "appId": "2310" }) });
                const path = findChild(panel, "installPath");
                compare(path.text, longPath);
                drawFrame(panel);
                verify(TestSupport.grab(root, "basic_info_long_path"));

                const box = findChild(panel, "panelBox");
                const boxRight = box.mapToItem(root, box.width, 0).x;
                verify(boxRight <= panel.width);
                const textRight = path.mapToItem(root, path.contentWidth, 0).x;
                verify(textRight <= boxRight + 0.5, "path ends at " + textRight + ", its box at " + boxRight);
                verify(path.truncated);
                const at = path.mapToItem(root, 0, 0);
                // Grey text on the dark box; black right of the panel.
                verify(TestSupport.lightPixels(at.x, at.y, path.width, path.height, 100) > 0, "path drawn");
                verify(TestSupport.lightPixels(boxRight, at.y, 1600 - boxRight, path.height, 100) === 0,
                       "nothing drawn right of the panel");
            } finally {
                LibraryFixture.clearInstalledApps();
            }
        }

        function test_uninstallPanel() {
            const absent = createTemporaryObject(uninstallComponent, root, {
                game: TestSupport.game({ modState: "steloInstalling" }),
                uninstallAction: game => true
            });
            verify(!absent.visible);
            absent.destroy();

            let calls = 0;
            const action = createTemporaryObject(uninstallComponent, root, {
                game: TestSupport.game({ modState: "steloInstalled" }),
                uninstallAction: game => {
                    ++calls;
                    return TestSupport.later(false, 20);
                }
            });
            verify(action.visible);
            const button = findChild(action, "uninstallButton");
            // White60 lightens while pointed at.
            mouseMove(button, button.width / 2, button.height / 2);
            tryCompare(button, "mouseState", MouseState.Hover);
            drawFrame(action);
            verify(TestSupport.grab(action, "detail_uninstall"));
            const origin = button.mapToItem(root, 0, 0);
            verify(TestSupport.lightPixels(origin.x, origin.y, button.width, button.height) > 20);
            mouseClick(button);
            compare(calls, 1);
            tryVerify(() => toastTexts().indexOf(S.str_3d_component_uninstall_failed) >= 0, 20000);
            tryVerify(() => toastTexts().length === 0, framesWaitMs);
        }
    }
}
