import QtQuick
import QtTest
import Stelo

// The labels of the full edition at 960 x 600 in each of the seven catalogs: in the main page
// with the library, the detail page's panels, the update centre, the video format dialog and the
// agreement, every text ends inside its own box and its cell, inside the window's sides, and over
// no other text and no control that is not its own; the labels a catalog words to fit are whole
// at rest.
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

    Component {
        id: agreementComponent
        AgreementDialog {}
    }

    Component {
        id: formatComponent
        VideoFormatDialog {}
    }

    // The detail page's content where the main page shows it, beside the tab column and under
    // the title bar, over the page's dark ground.
    Component {
        id: detailComponent
        Rectangle {
            readonly property alias body: body
            property var game
            x: Units.dp(358)
            y: Units.dp(74)
            width: root.width - x
            height: root.height - y
            color: "#1E1E1E"

            GameDetailBody {
                id: body
                anchors.fill: parent
                model: ({
                            game: parent.game,
                            fullEdition: true,
                            installModForGame: game => true,
                            _startGame: game => "",
                            setPrefer3D: (game, prefer3D) => {},
                            updateMod: game => true,
                            reInstallModForGame: game => true,
                            reConfigConfig: game => true,
                            updateConfig: game => true,
                            deleteModForGame: game => true
                        })
            }
        }
    }

    SteloTestCase {
        name: "Labels"

        readonly property real tolerance: 0.5

        function prepare() {
            Units.scale = 0.6;
            TestSupport.setStoredBool("_agreement_accepted", true);
        }

        function cleanup() {
            TestSupport.loadLocale("en_US");
            TestSupport.resetAgreement();
            TestSupport.setStoredBool("_agreement_accepted", true);
        }

        function rectOf(item) {
            const at = item.mapToItem(root, 0, 0);
            return { x: at.x, y: at.y, w: item.width, h: item.height };
        }

        function intersection(a, b) {
            const x = Math.max(a.x, b.x);
            const y = Math.max(a.y, b.y);
            const right = Math.min(a.x + a.w, b.x + b.w);
            const bottom = Math.min(a.y + a.h, b.y + b.h);
            return { x: x, y: y, w: Math.max(0, right - x), h: Math.max(0, bottom - y) };
        }

        function overlaps(a, b) {
            const both = intersection(a, b);
            return both.w > tolerance && both.h > tolerance;
        }

        function inside(inner, outer) {
            return inner.x >= outer.x - tolerance && inner.y >= outer.y - tolerance
                    && inner.x + inner.w <= outer.x + outer.w + tolerance
                    && inner.y + inner.h <= outer.y + outer.h + tolerance;
        }

        function describe(r) {
            return "[" + [r.x, r.y, r.x + r.w, r.y + r.h].map(v => Math.round(v)).join(", ") + "]";
        }

        // Where a text draws its glyphs, in the test's coordinates.
        function paintedRect(text) {
            let x = text.leftPadding;
            const room = text.width - text.leftPadding - text.rightPadding;
            if (text.effectiveHorizontalAlignment === Text.AlignHCenter)
                x += (room - text.contentWidth) / 2;
            else if (text.effectiveHorizontalAlignment === Text.AlignRight)
                x += room - text.contentWidth;
            let y = text.topPadding;
            const height = text.height - text.topPadding - text.bottomPadding;
            if (text.verticalAlignment === Text.AlignVCenter)
                y += (height - text.contentHeight) / 2;
            else if (text.verticalAlignment === Text.AlignBottom)
                y += height - text.contentHeight;
            const at = text.mapToItem(root, x, y);
            return { x: at.x, y: at.y, w: text.contentWidth, h: text.contentHeight };
        }

        function shown(item) {
            for (let each = item; each !== null; each = each.parent) {
                if (!each.visible || each.opacity === 0)
                    return false;
            }
            return true;
        }

        function isText(item) {
            return item.truncated !== undefined && item.contentWidth !== undefined && String(item.text).trim() !== "";
        }

        // A control is what a pointer acts on: the gesture detectors, buttons and chips included.
        function isControl(item) {
            return item.tapEnabled !== undefined && item.tapEnabled;
        }

        function collect(item, texts, controls) {
            if (!item.visible || item.opacity === 0)
                return;
            if (isText(item))
                texts.push(item);
            if (isControl(item))
                controls.push(item);
            for (let i = 0; i < item.children.length; ++i)
                collect(item.children[i], texts, controls);
        }

        // The part of the text's glyphs that shows: cut by every clipping item above it and the
        // window.
        function shownRect(text) {
            let shownPart = intersection(paintedRect(text), { x: 0, y: 0, w: root.width, h: root.height });
            for (let each = text.parent; each !== null; each = each.parent) {
                if (each.clip)
                    shownPart = intersection(shownPart, rectOf(each));
            }
            return shownPart;
        }

        function controlName(control) {
            for (let each = control; each !== null; each = each.parent) {
                if (each.objectName !== "")
                    return each.objectName;
                if (each.Accessible.name !== "")
                    return each.Accessible.name;
            }
            return "?";
        }

        function isAncestor(item, of) {
            for (let each = of.parent; each !== null; each = each.parent) {
                if (each === item)
                    return true;
            }
            return false;
        }

        function label(text) {
            const names = [];
            for (let each = text; each !== null && names.length < 3; each = each.parent) {
                if (each.objectName !== "")
                    names.push(each.objectName);
            }
            return "\"" + text.text + "\" (" + names.join(" < ") + ")";
        }

        // Every text shown in the area ends inside its own box (a text given a width elides or
        // wraps in it) and inside the window's sides, and lies over no other text and no control of
        // which it is not part.
        function verifyTextsInPlace(area, where) {
            const texts = [];
            const controls = [];
            collect(area, texts, controls);
            const placed = [];
            for (const text of texts) {
                if (!shown(text))
                    continue;
                const painted = paintedRect(text);
                const visiblePart = shownRect(text);
                if (visiblePart.w <= tolerance || visiblePart.h <= tolerance)
                    continue;
                const box = rectOf(text);
                verify(painted.x >= box.x - tolerance && painted.x + painted.w <= box.x + box.w + tolerance,
                       where + ": " + label(text) + " draws " + describe(painted) + " outside its box " + describe(box));
                verify(painted.x >= -tolerance && painted.x + painted.w <= root.width + tolerance,
                       where + ": " + label(text) + " draws " + describe(painted) + " beyond the window's sides");
                for (const control of controls) {
                    if (control !== text && !isAncestor(control, text) && shown(control)) {
                        verify(!overlaps(visiblePart, rectOf(control)),
                               where + ": " + label(text) + " at " + describe(visiblePart) + " lies over the control "
                               + controlName(control) + " at " + describe(rectOf(control)));
                    }
                }
                for (const other of placed) {
                    verify(!overlaps(visiblePart, other.part),
                           where + ": " + label(text) + " at " + describe(visiblePart) + " lies over "
                           + label(other.text) + " at " + describe(other.part));
                }
                placed.push({ text: text, part: visiblePart });
            }
            verify(placed.length > 0, where + ": texts shown");
        }

        // The label inside the item is drawn whole at rest: neither cut with an ellipsis nor left
        // to scroll.
        function verifyWhole(item, where) {
            const text = item.truncated !== undefined ? item : findChild(item, "plainText");
            verify(text !== null, where + ": a plain text");
            verify(!text.truncated, where + ": " + label(text) + " is cut, " + Math.round(text.implicitWidth)
                   + " pixels in " + Math.round(text.width));
        }

        function mainPage() {
            const content = createTemporaryObject(contentComponent, root, { router: TestSupport.newRouter() });
            tryVerify(() => findChild(content, "GamePage") !== null);
            const games = findChild(content, "GamePage");
            tryCompare(games.viewModel, "pageState", PageState.Normal);
            return findChild(content, "FullMainPage");
        }

        function libraryGames() {
            const states = ["steloInstalled", "steloNotInstall", "appNotInstall", "steloInstalling", "steloNeedUpdate"];
            return states.map((state, i) => ({
                                                 "gameId": i + 1,
                                                 "name": ["Apex Legends", "原神", "Deep Space Odyssey Deluxe", "王者荣耀", "Forza"][i],
                                                 "modState": state,
                                                 "platform": i % 2 ? "epic" : "steam",
                                                 "addTimeMillis": i,
                                                 "showTag": 1
                                             }));
        }

        function detailGames() {
            return [
                { "modState": "steloInstalled", "configState": "installed", "appId": "11" },
                { "modState": "steloInstalled", "configState": "needUpdate", "appId": "11" },
                { "modState": "steloInstalled", "configState": "configError", "configStateCode": 1, "appId": "11" },
                { "modState": "steloInstalled", "configState": "manualInstall", "appId": "11" },
                { "modState": "steloUpdating", "configState": "updating", "appId": "11" },
                { "modState": "steloNeedUpdate", "configState": "installed", "appId": "11" },
                { "modState": "steloNotInstall", "configState": "notInstall", "appId": "11" },
                { "modState": "steloInstalling", "configState": "notInstall", "appId": "11" },
                { "modState": "appNotInstall" },
                { "isSupport": false, "modState": "steloNotInstall" },
                { "type": "origin3D", "modState": "steloInstalled", "configState": "installed", "appId": "11" }
            ];
        }

        function test_labelsFitTheirCells_data() {
            return [
                { tag: "en", locale: "en_US" },
                { tag: "de", locale: "de_DE" },
                { tag: "es", locale: "es_ES" },
                { tag: "fr", locale: "fr_FR" },
                { tag: "ja", locale: "ja_JP" },
                { tag: "ko", locale: "ko_KR" },
                { tag: "zh_CN", locale: "zh_CN" }
            ];
        }

        function test_labelsFitTheirCells(data) {
            TestSupport.loadLocale(data.locale);
            LibraryFixture.library.setGames(libraryGames());
            const page = mainPage();
            waitForAnimations(300);
            drawFrame(page);
            verify(TestSupport.grab(page, "labels_library_" + data.tag));
            verifyTextsInPlace(page, "library");
            for (const tab of ["tab0", "tab1", "tab2"])
                verifyWhole(findChild(findChild(page, tab), "tabText"), tab);
            verifyMenu(findChild(page, "sortButton"), "sortMenu");

            for (const [i, fields] of detailGames().entries()) {
                const detail = createTemporaryObject(detailComponent, root, { game: TestSupport.game(fields) });
                tryVerify(() => findChild(detail, "banner") !== null && findChild(detail, "banner").height > 0);
                drawFrame(detail);
                verify(TestSupport.grab(detail, "labels_detail" + i + "_" + data.tag));
                verifyTextsInPlace(detail, "detail " + JSON.stringify(fields));
                for (const name of ["launchButton", "gameNotInstalledButton", "downloadingButton"]) {
                    const button = findChild(detail, name);
                    if (button !== null)
                        verifyWhole(button, name);
                }
                const runMode = findChild(detail, "runModeButton");
                if (runMode !== null)
                    verifyMenu(runMode, "runModeMenu");
                detail.destroy();
            }

            verifyUpdateCentre(page, data.tag);
            verifyVideoFormats(data.tag);
            verifyAgreement(data.tag);
        }

        // A menu opened by its button: its entries end inside it, inside the window.
        function verifyMenu(button, where) {
            const menu = findChild(button, where);
            mouseClick(button);
            tryCompare(menu, "opened", true, framesWaitMs);
            drawFrame(menu.contentItem);
            verifyTextsInPlace(menu.contentItem, where);
            const box = rectOf(menu.contentItem);
            verify(box.x >= -tolerance && box.x + box.w <= root.width + tolerance, where + " inside the window " + describe(box));
            menu.close();
            tryCompare(menu, "visible", false, framesWaitMs);
        }

        function verifyUpdateCentre(page, tag) {
            const bar = findChild(page, "actionBar");
            mouseClick(findChild(bar, "otaIconButton"));
            tryCompare(bar.otaDialog, "opened", true, framesWaitMs);
            const centre = bar.otaDialog.contentItem;
            waitForAnimations(300);
            drawFrame(centre);
            verify(TestSupport.grab(page, "labels_update_centre_" + tag));
            verifyTextsInPlace(centre, "update centre");

            // Each chip the rows can show, beside an installed version and beside none.
            const chips = [OtaPresenter.chipFor(false, 0, true, ""), OtaPresenter.chipFor(false, 0, false, ""),
                           OtaPresenter.chipFor(true, 1, true, "10.20.30.40"), OtaPresenter.chipFor(true, 1, false, "10.20.30.40")];
            const versions = ["10.20.30.40", S.str_not_installed];
            for (const module of OtaCenter.rowModules()) {
                const row = findChild(centre, "otaRow" + module);
                const cell = findChild(row, "otaVersionCell");
                const version = findChild(row, "otaVersion");
                const chip = findChild(row, "otaChip");
                for (const versionText of versions) {
                    for (const chipText of chips) {
                        version.text = versionText;
                        chip.text = chipText;
                        drawFrame(row);
                        const where = "row " + module + ": " + versionText + " / " + chipText;
                        verify(inside(rectOf(version), rectOf(cell)), where + ": version in its cell");
                        verify(inside(rectOf(findChild(chip, "tipsBox")), rectOf(cell)), where + ": chip in the cell");
                        verifyTextsInPlace(row, where);
                    }
                }
            }
            // What the rows show with no module installed and no update offered reads whole.
            for (const module of OtaCenter.rowModules()) {
                const row = findChild(centre, "otaRow" + module);
                findChild(row, "otaVersion").text = S.str_not_installed;
                findChild(row, "otaChip").text = S.str_no_version;
                drawFrame(row);
                verifyWhole(findChild(row, "otaVersion"), "version of row " + module);
                verifyWhole(findChild(row, "tipsText"), "chip of row " + module);
            }
            bar.otaDialog.dismiss();
            tryCompare(bar.otaDialog, "showing", false, framesWaitMs);
        }

        function verifyAgreement(tag) {
            TestSupport.resetAgreement();
            TestSupport.setStoredBool("_agreement_accepted", false);
            const agreement = createTemporaryObject(agreementComponent, root);
            agreement.showIfNeeded();
            tryVerify(() => agreement.dialog.opened && agreement.dialog.contentItem !== null, framesWaitMs);
            const panel = agreement.dialog.contentItem;
            waitForAnimations(300);
            drawFrame(panel);
            verify(TestSupport.grab(root, "labels_agreement_" + tag));
            verifyTextsInPlace(panel, "agreement");
            verifyWhole(findChild(panel, "enterButton"), "enter button");
        }

        // Each tile's notice reads whole inside its tile, clear of the tile's edges and its title.
        function verifyVideoFormats(tag) {
            const formats = createTemporaryObject(formatComponent, root);
            formats.show();
            tryVerify(() => formats.dialog.opened && formats.dialog.contentItem !== null, framesWaitMs);
            const panel = formats.dialog.contentItem;
            waitForAnimations(300);
            drawFrame(panel);
            verify(TestSupport.grab(root, "labels_video_format_" + tag));
            verifyTextsInPlace(panel, "video format");
            for (const name of ["videoFormat2D", "videoFormat3D"]) {
                const tile = findChild(panel, name);
                const title = paintedRect(findChild(tile, "videoFormatTileTitle"));
                const noticeText = findChild(tile, "videoFormatNotice");
                const notice = paintedRect(noticeText);
                const tileRect = rectOf(tile);
                const margin = Units.dp(4);
                const room = { x: tileRect.x + margin, y: tileRect.y + margin,
                               w: tileRect.w - 2 * margin, h: tileRect.h - 2 * margin };
                verify(inside(notice, room), name + ": " + label(noticeText) + " draws " + describe(notice)
                       + " on or outside the edges of its tile " + describe(tileRect));
                verify(notice.y >= title.y + title.h, name + ": " + label(noticeText) + " at " + describe(notice)
                       + " reaches the title at " + describe(title));
                verifyWhole(noticeText, name);
            }
            formats.dialog.dismiss();
            tryCompare(formats.dialog, "showing", false, framesWaitMs);
        }
    }
}
