import QtQuick
import QtTest
import Stelo

Item {
    id: root
    width: 1600
    height: 900

    Component {
        id: pageComponent
        GamePage {
            anchors.fill: parent
        }
    }

    Component {
        id: liteComponent
        LiteApp {
            width: 1430
            height: 1300
        }
    }

    // A dark ground under the page, as the window has, so that white text shows in a grab.
    Component {
        id: darkGround
        Rectangle {
            anchors.fill: parent
            z: -1
            color: "#1E1E1E"
        }
    }

    // The cover box as a whole rounded box with the card's cover on it.
    Component {
        id: boxReference
        Rectangle {
            readonly property alias picture: picture
            width: Units.dp(190)
            height: Units.dp(285)
            radius: Units.dp(6)
            color: GameCardInfo.boxColor
            Image {
                id: picture
                anchors.fill: parent
                sourceSize: Qt.size(width, height)
            }
        }
    }

    SteloTestCase {
        name: "GameLibrary"

        // Steam games with show tag 1 are listed in the full edition.
        function fixture() {
            return [{
                    "gameId": 1,
                    "name": "Apex",
                    "modState": "steloInstalled",
                    "platform": "steam",
                    "addTimeMillis": 30,
                    "showTag": 1
                }, {
                    "gameId": 2,
                    "name": "原神",
                    "modState": "steloNotInstall",
                    "platform": "steam",
                    "addTimeMillis": 20,
                    "showTag": 1
                }, {
                    "gameId": 3,
                    "name": "王者荣耀",
                    "modState": "appNotInstall",
                    "platform": "steam",
                    "showTag": 1
                }, {
                    "gameId": 4,
                    "name": "Deep Space",
                    "modState": "steloNotInstall",
                    "type": "origin3D",
                    "platform": "epic",
                    "addTimeMillis": 10,
                    "showTag": 0
                }];
        }

        function openPage(games) {
            LibraryFixture.library.setGames(games);
            const page = createTemporaryObject(pageComponent, root);
            tryCompare(page.viewModel, "pageState", PageState.Normal);
            return page;
        }

        function cards(page, tab) {
            const grid = findChild(page, "grid_" + tab);
            return grid === null ? -1 : grid.count;
        }

        function test_libraryShowsChipsSectionsAndCards() {
            const page = openPage(fixture());
            tryCompare(findChild(page, "chip_" + GamePageTab.AllSupport), "label", "3D Game Overview (4)");
            compare(findChild(page, "chip_" + GamePageTab.Installed3D).label, "Converted 3D Games (1)");
            compare(findChild(page, "chip_" + GamePageTab.NotStelo).label, "Unconverted 3D Games (2)");
            tryCompare(page.viewModel, "revision", page.viewModel.revision);
            tryVerify(() => cards(page, GamePageTab.NotStelo) === 2);
            compare(cards(page, GamePageTab.Origin3D), 1);
            drawFrame(page);
            verify(TestSupport.grab(page, "game_library"));

            const chip = findChild(page, "chip_" + GamePageTab.AllSupport);
            const chipPoint = chip.mapToItem(null, 8, chip.height / 2);
            comparePixel(chipPoint.x, chipPoint.y, XColors.primary, "selected chip");

            const card = findChild(findChild(page, "grid_" + GamePageTab.Installed3D), "platformBadge");
            const badgePoint = card.mapToItem(null, card.width / 2 - 8, card.height / 2 + 8);
            comparePixel(badgePoint.x, badgePoint.y, "#173A6E", "Steam badge");
        }

        function test_searchNarrowsTheGridByPinyin() {
            const page = openPage(fixture());
            tryVerify(() => cards(page, GamePageTab.NotStelo) === 2);
            const field = findChild(page, "searchField");
            field.text = "ys";
            tryVerify(() => cards(page, GamePageTab.NotStelo) === 1);
            verify(!findChild(page, "section_" + GamePageTab.Installed3D).visible);
            verify(!findChild(page, "chip_" + GamePageTab.Installed3D).visible);
            drawFrame(page);
            verify(TestSupport.grab(page, "game_library_search"));
            field.text = "";
            tryVerify(() => findChild(page, "section_" + GamePageTab.Installed3D).visible, framesWaitMs);
        }

        function test_aFoldedSectionHidesItsGrid() {
            const page = openPage(fixture());
            tryVerify(() => cards(page, GamePageTab.NotStelo) === 2);
            const section = findChild(page, "section_" + GamePageTab.NotStelo);
            drawFrame(page);
            mouseClick(findChild(section, "sectionHeader"));
            // Folded at once, the grid fades out before it goes.
            compare(findChild(section, "sectionToggleText").text, "Expand");
            const body = findChild(section, "sectionBody");
            verify(body.item !== null && body.opacity > 0, "the grid fades out");
            tryVerify(() => cards(page, GamePageTab.NotStelo) === -1);
            compare(findChild(section, "sectionTriangle").rotation, 270);
            drawFrame(page);
            verify(TestSupport.grab(page, "game_library_folded"));
            mouseClick(findChild(page, "chip_" + GamePageTab.NotStelo));
            tryVerify(() => cards(page, GamePageTab.NotStelo) === 2);
            verify(!findChild(page, "section_" + GamePageTab.Installed3D).visible);
        }

        function test_aMissingNetworkCoverShowsThePlaceholder() {
            ignoreWarning(/QQuickImage: Error transferring http:\/\/127\.0\.0\.1:\d+\/cover\.jpg - server replied: Not Found$/);
            const before = LibraryFixture.serverRequests();
            const games = fixture();
            games[1].coverImageUrl = LibraryFixture.missingPictureUrl("cover.jpg");
            const page = openPage(games);
            tryVerify(() => cards(page, GamePageTab.NotStelo) === 2);
            tryVerify(() => LibraryFixture.serverRequests() > before, 5000);
            const grid = findChild(page, "grid_" + GamePageTab.NotStelo);
            let cover = null;
            for (let i = 0; i < grid.children.length && cover === null; ++i) {
                const picture = findChild(grid.children[i], "coverPicture");
                if (picture !== null && String(picture.source).indexOf("cover.jpg") >= 0)
                    cover = picture;
            }
            verify(cover !== null);
            tryCompare(cover, "status", Image.Error, 5000);
            verify(cover.parent.showsPlaceholder);
            verify(!cover.visible);
        }

        function test_anIconGoneSinceTheScanShowsThePlaceholder() {
            ignoreWarning(/QQuickImage: Failed to get image from provider: image:\/\/gamecover\/icon\/\d+\/%2Fnonexistent%2Fstelo%2Ficon_gone\.png$/);
            const games = fixture();
            games[1].iconPath = "/nonexistent/stelo/icon_gone.png";
            const page = openPage(games);
            tryVerify(() => cards(page, GamePageTab.NotStelo) === 2);
            const grid = findChild(page, "grid_" + GamePageTab.NotStelo);
            let cover = null;
            for (let i = 0; i < grid.children.length && cover === null; ++i) {
                const candidate = findChild(grid.children[i], "gameCover");
                if (candidate !== null && candidate.game.name === "原神")
                    cover = candidate;
            }
            verify(cover !== null);
            compare(cover.kind, GameCardInfo.Icon);
            tryCompare(cover, "iconStatus", Image.Error, 5000);
            verify(cover.showsPlaceholder);
            verify(findChild(cover, "coverPlaceholder").visible);
        }

        // A game that is not installed shows its network cover grey, also when the picture comes
        // after the card was first drawn without it.
        function test_aNetworkCoverThatComesLateShowsGreyOnACardNotInstalled() {
            const address = LibraryFixture.heldPictureUrl("late_cover.png", "#D02020");
            const page = openPage([loneGame({
                                             "modState": "appNotInstall",
                                             "type": "origin3D",
                                             "coverImageUrl": address
                                         })]);
            const grid = findChild(page, "grid_" + GamePageTab.Origin3D);
            tryVerify(() => grid.count === 1 && cardsOf(grid).length === 1);
            const card = cardsOf(grid)[0];
            const picture = findChild(card, "coverPicture");
            compare(String(picture.source), address);
            tryVerify(() => LibraryFixture.serverRequestsFor("late_cover.png") > 0, 5000);
            drawFrame(page);
            compare(picture.status, Image.Loading, "drawn while the picture loads");

            LibraryFixture.releasePictures();
            tryCompare(picture, "status", Image.Ready, 5000);
            drawFrame(page);
            verify(TestSupport.grab(page, "game_card_late_network_cover"));
            compare(LibraryFixture.serverRequestsFor("late_cover.png"), 1, "the picture is asked for once");
            const box = findChild(card, "coverBox");
            const middle = box.mapToItem(null, box.width / 2, box.height / 2);
            // Grey as the mean of the red's channels, not the box's #2A2A2E nor the placeholder.
            const grey = Math.round((0xD0 + 0x20 + 0x20) / 3);
            comparePixel(middle.x, middle.y, Qt.rgba(grey / 255, grey / 255, grey / 255, 1), "the greyed picture");
        }

        // Each card asks once for its network picture, greyed or not: a second request made while
        // the card is being made would cancel the first and fetch the picture twice.
        function test_eachCardAsksForItsPictureOnce() {
            const games = [];
            for (let i = 1; i <= 6; ++i) {
                games.push(loneGame({
                                        "gameId": i,
                                        "name": "Game " + i,
                                        "modState": i % 2 ? "steloInstalled" : "appNotInstall",
                                        "coverImageUrl": LibraryFixture.pictureUrl("once_" + i + ".png", "#2080D0")
                                    }));
            }
            const page = openPage(games);
            tryVerify(() => cards(page, GamePageTab.Installed3D) === 3);
            const covers = [];
            for (const tab of [GamePageTab.Installed3D, GamePageTab.NotStelo]) {
                for (const card of cardsOf(findChild(page, "grid_" + tab)))
                    covers.push(findChild(card, "coverPicture"));
            }
            compare(covers.length, 6);
            for (const picture of covers)
                tryCompare(picture, "status", Image.Ready, 5000);
            for (let i = 1; i <= 6; ++i)
                compare(LibraryFixture.serverRequestsFor("once_" + i + ".png"), 1, "requests of picture " + i);
        }

        // The card of the only game on the page, once its cover has loaded.
        function loneCard(game) {
            const page = openPage([game]);
            const grid = findChild(page, "grid_" + GamePageTab.Installed3D);
            tryVerify(() => grid.count === 1 && cardsOf(grid).length === 1);
            const card = cardsOf(grid)[0];
            tryCompare(findChild(card, "gameCover"), "showsPlaceholder", false, 5000);
            return card;
        }

        function loneGame(fields) {
            return Object.assign({
                    "gameId": 1,
                    "name": "Apex",
                    "modState": "steloInstalled",
                    "platform": "steam",
                    "showTag": 1
                }, fields);
        }

        // Under a cover the card draws only the box's rim; the box still shows through a
        // transparent cover, and the rounded corners are those of the whole box under the cover.
        function test_theCoverBoxLooksTheSameWithOnlyItsRimUnderACover() {
            const see = LibraryFixture.iconFile(Qt.rgba(1, 0, 0, 0.5));
            const half = createTemporaryObject(boxReference, root, {"x": 800, "y": 500});
            half.picture.source = findChild(loneCard(loneGame({"coverImageUrl": see})), "gameCover").source;
            const card = cardsOf(findChild(root, "grid_" + GamePageTab.Installed3D))[0];
            verify(!findChild(card, "coverFill").visible);
            tryCompare(half.picture, "status", Image.Ready, 5000);
            drawFrame(root);
            verify(TestSupport.grab(root, "game_card_cover_box"));
            const box = findChild(card, "coverBox");
            const middle = box.mapToItem(null, box.width / 2, box.height / 2);
            // Half red over the box's #2A2A2E.
            comparePixel(middle.x, middle.y, Qt.rgba((128 + 127 * 42 / 255) / 255, 21 / 255, 23 / 255, 1),
                         "the box through the cover");
            // Every pixel of the four corners as the whole box with the same cover on it draws them.
            const origin = box.mapToItem(null, 0, 0);
            const side = Units.dp(10);
            for (const [cx, cy] of [[0, 0], [box.width - side, 0], [0, box.height - side],
                                    [box.width - side, box.height - side]]) {
                for (let y = cy; y < cy + side; ++y) {
                    for (let x = cx; x < cx + side; ++x) {
                        const got = rgba(TestSupport.pixel(origin.x + x, origin.y + y));
                        const want = rgba(TestSupport.pixel(half.x + x, half.y + y));
                        for (let i = 0; i < 4; ++i)
                            verify(Math.abs(got[i] - want[i]) <= 3, "corner pixel " + x + "," + y + ": " + got
                                   + " expected " + want);
                    }
                }
            }
        }

        function test_scrollingTwoThousandGamesReportsFrameTimes() {
            LibraryFixture.library.setGeneratedGames(2000, 1);
            const page = createTemporaryObject(pageComponent, root);
            tryCompare(page.viewModel, "pageState", PageState.Normal);
            const scroller = findChild(page, "gameScroller");
            tryVerify(() => scroller.contentHeight > 10000, 20000);
            drawFrame(page);
            LibraryFixture.startFrameTimes(page.Window.window);
            for (let step = 0; step < 60; ++step) {
                scroller.contentY = Math.min(scroller.contentHeight - scroller.height, step * 400);
                wait(16);
            }
            const times = LibraryFixture.frameTimes();
            console.log("library scroll over 2000 games: " + times.frames + " frames, mean " + times.meanMs.toFixed(1)
                        + " ms, longest " + times.maxMs.toFixed(1) + " ms");
            verify(times.frames > 0);
        }

        // The cards of a grid: its children that show a game.
        function cardsOf(grid) {
            const found = [];
            for (let i = 0; i < grid.children.length; ++i) {
                if (grid.children[i].game !== undefined)
                    found.push(grid.children[i]);
            }
            return found;
        }

        function cardOf(grid, name) {
            return cardsOf(grid).find(card => card.game.name === name) || null;
        }

        // The place in the list that the card stands at.
        function placeOf(grid, card) {
            return Math.round(card.y / grid.rowStride) * grid.columns + Math.round(card.x / (card.width + Units.dp(24)));
        }

        // Every shown card of the section's grid shows the game of the place it stands at.
        function verifyCardsMatchTheirPlaces(section) {
            const grid = findChild(section, "grid_" + section.modelData);
            const cards = cardsOf(grid).filter(card => card.visible);
            verify(cards.length > 0);
            for (const card of cards) {
                const place = placeOf(grid, card);
                compare(card.game.gameId, section.games[place].gameId, "the card at place " + place);
            }
        }

        function test_aJumpFarDownShowsTheCardsThere() {
            const red = LibraryFixture.iconFile("#D02020");
            const blue = LibraryFixture.iconFile("#2040D0");
            const games = [];
            for (let i = 0; i < 2000; ++i)
                games.push({
                        "gameId": i + 1,
                        "name": "Game " + (i + 1),
                        "modState": "steloNotInstall",
                        "platform": "steam",
                        "addTimeMillis": 5000 - i,
                        "showTag": 1,
                        "iconPath": i === 1500 ? red : blue
                    });
            const page = openPage(games);
            const scroller = findChild(page, "gameScroller");
            tryVerify(() => scroller.contentHeight > 20000, 20000);
            const section = findChild(page, "section_" + GamePageTab.NotStelo);
            const grid = findChild(page, "grid_" + GamePageTab.NotStelo);
            compare(grid.count, 2000);
            verify(cardsOf(grid).length < 100, "cards only for the rows near the screen: " + cardsOf(grid).length);

            // In one step, as a dragged scroll bar moves, to the row of the 1,501st game.
            scroller.contentY = section.y + section.bodyY + Math.floor(1500 / grid.columns) * grid.rowStride;
            let card = null;
            tryVerify(() => (card = cardOf(grid, "Game 1501")) !== null);
            compare(findChild(card, "gameName").text, "GAME 1501");
            const cover = findChild(card, "gameCover");
            tryCompare(cover, "iconStatus", Image.Ready, 5000);
            verify(!cover.showsPlaceholder);
            const neighbour = cardOf(grid, 1500 % grid.columns === 0 ? "Game 1502" : "Game 1500");
            verify(neighbour !== null);
            tryCompare(findChild(neighbour, "gameCover"), "iconStatus", Image.Ready, 5000);
            verifyCardsMatchTheirPlaces(section);
            drawFrame(page);
            verify(TestSupport.grab(page, "game_library_jump"));

            // The icon in the middle of the cover, and its blur over the cover's edge, in the icon's
            // colour; the blue neighbour's blur is bluer.
            const middle = cover.mapToItem(null, cover.width / 2, cover.height / 2);
            comparePixel(middle.x, middle.y, "#D02020", "the icon");
            const edge = cover.mapToItem(null, Units.dp(16), Units.dp(40));
            const otherEdge = findChild(neighbour, "gameCover").mapToItem(null, Units.dp(16), Units.dp(40));
            const wash = TestSupport.pixel(edge.x, edge.y);
            const otherWash = TestSupport.pixel(otherEdge.x, otherEdge.y);
            verify(wash.r - wash.b > otherWash.r - otherWash.b + 0.2, "the blurred icons: " + wash + " " + otherWash);
        }

        // The places of the rows the grid has on screen.
        function placesOnScreen(grid, count) {
            const places = [];
            const firstRow = Math.max(0, Math.floor(grid.visibleTop / grid.rowStride));
            const lastRow = Math.floor((grid.visibleBottom - 1) / grid.rowStride);
            for (let place = firstRow * grid.columns; place < Math.min(count, (lastRow + 1) * grid.columns); ++place)
                places.push(place);
            return places;
        }

        // The places on screen that a card shows its game at.
        function shownPlaces(section) {
            const grid = findChild(section, "grid_" + section.modelData);
            const shown = new Set(cardsOf(grid).map(card => placeOf(grid, card)));
            return placesOnScreen(grid, section.games.length).filter(place => shown.has(place));
        }

        function test_aJumpHandsItsCardsOverFramesWithoutAStaleCard() {
            const red = LibraryFixture.iconFile("#D02020");
            const blue = LibraryFixture.iconFile("#2040D0");
            const games = [];
            for (let i = 0; i < 2000; ++i)
                games.push({
                        "gameId": i + 1,
                        "name": "游戏 " + (i + 1),
                        "modState": "steloNotInstall",
                        "platform": "steam",
                        "addTimeMillis": 5000 - i,
                        "showTag": 1,
                        "iconPath": i % 2 === 0 ? red : blue
                    });
            const page = openPage(games);
            const scroller = findChild(page, "gameScroller");
            tryVerify(() => scroller.contentHeight > 20000, 20000);
            const section = findChild(page, "section_" + GamePageTab.NotStelo);
            const grid = findChild(page, "grid_" + GamePageTab.NotStelo);
            drawFrame(page);

            // A jump renews every card: before the next frame only the rows in the middle of the screen
            // have their games, and every card still stands at the place of the game it shows.
            scroller.contentY = section.y + section.bodyY + Math.floor(1200 / grid.columns) * grid.rowStride + 100;
            const onScreen = placesOnScreen(grid, section.games.length);
            verify(onScreen.length >= 3 * grid.columns, "rows on screen: " + onScreen.length / grid.columns);
            const atOnce = shownPlaces(section).length;
            verify(atOnce >= 2 * grid.columns && atOnce < onScreen.length, "shown at once: " + atOnce);
            verifyCardsMatchTheirPlaces(section);

            // Frame by frame the rest come, and no card shows a game at another game's place meanwhile.
            let frames = 0;
            while (shownPlaces(section).length < onScreen.length && frames < 10) {
                drawFrame(page);
                ++frames;
                verifyCardsMatchTheirPlaces(section);
            }
            verify(frames <= 3, "frames until the screen is whole: " + frames);
            compare(shownPlaces(section), onScreen);

            // Each card on screen shows its own game's name and picture: red for odd numbers, blue for even.
            const cards = cardsOf(grid).filter(card => onScreen.includes(placeOf(grid, card)));
            compare(cards.length, onScreen.length);
            for (const card of cards)
                tryCompare(findChild(card, "gameCover"), "iconStatus", Image.Ready, 5000);
            drawFrame(page);
            verify(TestSupport.grab(page, "game_library_jump_frames"));
            for (const card of cards) {
                const game = section.games[placeOf(grid, card)];
                compare(findChild(card, "gameName").text, game.name.toUpperCase());
                const cover = findChild(card, "gameCover");
                const middle = cover.mapToItem(null, cover.width / 2, cover.height / 2);
                const inView = scroller.mapFromItem(null, middle.x, middle.y);
                if (inView.y < 0 || inView.y >= scroller.height)
                    continue;
                comparePixel(middle.x, middle.y, game.gameId % 2 === 1 ? "#D02020" : "#2040D0", "the icon of " + game.name);
            }
        }

        function test_aSearchAfterScrollingShowsTheFoundGameAndClearingItTheWholeList() {
            LibraryFixture.library.setGeneratedGames(2000, 1);
            const page = createTemporaryObject(pageComponent, root);
            tryCompare(page.viewModel, "pageState", PageState.Normal);
            const scroller = findChild(page, "gameScroller");
            tryVerify(() => scroller.contentHeight > 10000, 20000);
            const sections = page.sectionTabs.map(tab => findChild(page, "section_" + tab)).filter(section => section.visible);
            verify(sections.length > 1);
            scroller.contentY = scroller.contentHeight / 2;
            drawFrame(page);

            findChild(page, "searchField").text = "1234";
            tryVerify(() => sections.filter(section => section.visible).length === 1, framesWaitMs);
            const found = sections.find(section => section.visible);
            const grid = findChild(found, "grid_" + found.modelData);
            compare(grid.count, 1);
            // The cards the list no longer needs go over the next frames, hidden meanwhile.
            compare(cardsOf(grid).filter(card => card.visible).length, 1);
            tryVerify(() => cardsOf(grid).length === 1, framesWaitMs, "one card left");
            const card = cardsOf(grid)[0];
            verify(card.visible);
            compare(findChild(card, "gameName").text, "GAME 1234");
            // Once the column has its new height, the view stands within it, over the found game.
            tryVerify(() => {
                          const shown = card.mapToItem(scroller, 0, 0);
                          return shown.y >= 0 && shown.y + card.height <= scroller.height;
                      }, framesWaitMs, "the found game is on screen");

            findChild(page, "searchField").text = "";
            tryVerify(() => sections.every(section => section.visible), framesWaitMs);
            for (const section of sections)
                verifyCardsMatchTheirPlaces(section);
            scroller.contentY = scroller.contentHeight / 2;
            drawFrame(page);
            for (const section of sections)
                verifyCardsMatchTheirPlaces(section);
        }

        // At the full edition's scale a card's name, whose text keeps its size, ends below its
        // cell: scrolled to its end, the page shows the last row's names whole.
        function test_theLastRowsNamesShowWholeAtTheEnd() {
            Units.scale = 0.6;
            const games = [];
            for (let i = 0; i < 60; ++i)
                games.push({
                        "gameId": i + 1,
                        "name": "Game " + (i + 1),
                        "modState": "steloNotInstall",
                        "platform": "steam",
                        "addTimeMillis": 5000 - i,
                        "showTag": 1
                    });
            createTemporaryObject(darkGround, root);
            const page = openPage(games);
            const scroller = findChild(page, "gameScroller");
            const grid = findChild(page, "grid_" + GamePageTab.NotStelo);
            tryCompare(grid, "count", 60);
            const strideBefore = grid.rowStride;
            tryVerify(() => scroller.contentHeight > scroller.height);
            scroller.contentY = scroller.contentHeight - scroller.height;
            let card = null;
            // The jump's rows are handed over a few a frame.
            tryVerify(() => (card = cardOf(grid, "Game 60")) !== null && card.visible, framesWaitMs);
            const name = findChild(card, "gameName");
            verify(name.mapToItem(card, 0, name.height).y > card.height, "the name ends below the cell");
            compare(grid.rowStride, strideBefore);
            drawFrame(page);
            verify(TestSupport.grab(page, "game_library_last_row"));

            const top = name.mapToItem(scroller, 0, 0);
            verify(top.y + name.height <= scroller.height + 0.01, "name bottom " + (top.y + name.height) + " in " + scroller.height);
            // The lower third of the name's box holds the capitals' feet, drawn inside the window.
            const box = name.mapToItem(null, 0, 0);
            const third = name.height / 3;
            verify(box.y + name.height <= root.Window.window.height);
            verify(TestSupport.lightPixels(box.x, box.y + 2 * third, name.width, third) > 0, "the name's feet drawn");
        }

        function test_liteWindowAtItsDesignSize() {
            TestSupport.setProduct("steloLite");
            LibraryFixture.library.setGames([{
                        "gameId": 7,
                        "name": "原神",
                        "modState": "steloInstalled",
                        "platform": "steam",
                        "showTag": 0
                    }, {
                        "gameId": 8,
                        "name": "Apex",
                        "modState": "appNotInstall",
                        "platform": "steam",
                        "showTag": 0
                    }]);
            const app = createTemporaryObject(liteComponent, root);
            const lite = findChild(app, "LiteMainPage");
            tryCompare(lite.viewModel, "pageState", PageState.Normal);
            compare(app.designScale, 1);
            tryCompare(lite.viewModel, "selectedGameId", 7);
            const list = findChild(app, "liteGameList");
            tryCompare(list, "count", 2);
            tryCompare(findChild(app, "detailName"), "text", "原神");
            drawFrame(app);
            verify(TestSupport.grab(app, "lite_main_page"));
            const row = list.itemAtIndex(0);
            const rowPoint = row.mapToItem(null, 4, row.height / 2);
            comparePixel(rowPoint.x, rowPoint.y, XColors.primary, "selected row");

            findChild(app, "searchField").text = "zzz";
            tryCompare(lite.viewModel, "selectedGameId", -1);
            tryVerify(() => findChild(app, "liteEmpty").visible);
            verify(!findChild(app, "liteDetailContent").visible);
            TestSupport.setProduct("stelo");
        }

        // The right edge of the text an item draws, in the app's pixels.
        function textRight(text, app) {
            return text.mapToItem(app, text.leftPadding + text.contentWidth, 0).x;
        }

        // The lite window's detail panel in German at the window sizes users pick: the headings
        // wrap inside their columns, the long installation path ends inside its panel, and
        // resizing, another selection, an install's end and a search that hides the selection
        // print no warning (the test case fails on any).
        function test_liteDetailTextStaysInsideItsColumns() {
            TestSupport.setProduct("steloLite");
            TestSupport.loadLocale("de_DE");
            const window = root.Window.window;
            const windowSize = Qt.size(window.width, window.height);
            const longPath = "C:\\Program Files (x86)\\Steam\\steamapps\\common\\A Rather Long Game Name Deluxe\\bin";
            verify(longPath.length >= 80);
            const games = state => [{
                    "gameId": 7,
                    "name": "Deep Space",
                    "modState": state,
                    "platform": "steam",
                    "showTag": 0,
                    "appId": "2310"
                }, {
                    "gameId": 8,
                    "name": "Apex",
                    "modState": "steloNotInstall",
                    "platform": "steam",
                    "showTag": 0
                }];
            LibraryFixture.storeInstalledApp("2310", longPath);
            window.width = 1100;
            window.height = 1000;
            try {
                LibraryFixture.library.setGames(games("steloInstalled"));
                const app = createTemporaryObject(liteComponent, root, { width: 1100, height: 1000 });
                const lite = findChild(app, "LiteMainPage");
                tryCompare(lite.viewModel, "pageState", PageState.Normal);
                tryCompare(lite.viewModel, "selectedGameId", 7);
                const detail = findChild(app, "liteDetail");
                const path = findChild(detail, "installPath");
                tryVerify(() => path.visible && path.text === longPath);

                for (const size of [[1100, 1000], [700, 1000], [400, 300]]) {
                    app.width = size[0];
                    app.height = size[1];
                    drawFrame(app);
                    const name = size[0] + "x" + size[1];
                    verify(TestSupport.grab(app, "lite_detail_text_" + name));
                    const box = findChild(detail, "panelBox");
                    const boxRight = box.mapToItem(app, box.width, 0).x;
                    verify(textRight(path, app) <= boxRight + 0.5, name + ": path ends at " + textRight(path, app)
                           + ", its box at " + boxRight);
                    verify(path.truncated, name + ": the path is shortened");
                    const at = path.mapToItem(app, 0, 0);
                    // Grey text on the dark box.
                    verify(TestSupport.lightPixels(at.x, at.y, path.width, path.height, 100) > 0, name + ": path drawn");
                    verify(TestSupport.lightPixels(boxRight, at.y, app.width - boxRight, path.height, 100) === 0,
                           name + ": nothing drawn right of the panel");

                    const status = findChild(detail, "installStatusHeading");
                    const channel = findChild(detail, "installChannelHeading");
                    const store = findChild(detail, "storeHeading");
                    verify(textRight(status, app) < channel.mapToItem(app, 0, 0).x, name + ": status heading");
                    verify(textRight(channel, app) < store.mapToItem(app, 0, 0).x, name + ": channel heading");
                    verify(textRight(store, app) <= boxRight + 0.5, name + ": store heading");
                    const gap = status.mapToItem(app, status.width - status.rightPadding, 0);
                    verify(TestSupport.lightPixels(gap.x, gap.y, status.rightPadding, status.height) === 0,
                           name + ": the gap after the status heading is clear");
                }

                // Another selection, an install that ends, a search that hides the selection.
                mouseClick(findChild(app, "liteGameList").itemAtIndex(1));
                tryCompare(lite.viewModel, "selectedGameId", 8);
                mouseClick(findChild(app, "liteGameList").itemAtIndex(0));
                tryCompare(lite.viewModel, "selectedGameId", 7);
                LibraryFixture.library.setGames(games("steloInstalling"));
                drawFrame(app);
                LibraryFixture.library.setGames(games("steloInstalled"));
                drawFrame(app);
                findChild(app, "searchField").text = "Apex";
                tryCompare(lite.viewModel, "selectedGameId", -1);
                drawFrame(app);
                findChild(app, "searchField").text = "";
                tryVerify(() => findChild(app, "liteGameList").count === 2);
                drawFrame(app);
            } finally {
                window.width = windowSize.width;
                window.height = windowSize.height;
                LibraryFixture.clearInstalledApps();
                TestSupport.loadLocale("en_US");
                TestSupport.setProduct("stelo");
            }
        }

        // The start goes through the lite page's own view model: a start whose mod could not be
        // placed shows the install failure's toast, a good one shows none.
        function test_aLiteStartWithoutItsModShowsTheInstallFailureToast() {
            TestSupport.setProduct("steloLite");
            try {
                LibraryFixture.library.setGames([{
                            "gameId": 7,
                            "name": "原神",
                            "modState": "steloInstalled",
                            "configState": "installed",
                            "platform": "steam",
                            "showTag": 0,
                            "launchCmd": "steam://rungameid/7"
                        }]);
                const app = createTemporaryObject(liteComponent, root);
                const lite = findChild(app, "LiteMainPage");
                tryCompare(lite.viewModel, "pageState", PageState.Normal);
                tryCompare(lite.viewModel, "selectedGameId", 7);
                tryVerify(() => findChild(findChild(app, "liteStatus"), "launchButton") !== null);
                const launch = findChild(findChild(app, "liteStatus"), "launchButton");
                const starts = () => LibraryFixture.library.calls.filter(call => call === "startGame 7").length;

                mouseClick(launch);
                tryVerify(() => starts() === 1);
                LibraryFixture.library.modNotPlacedGameId = 7;
                mouseClick(launch);
                tryVerify(() => starts() === 2);
                tryVerify(() => toastTexts().length > 0, framesWaitMs);
                compare(toastTexts(), [S.str_mod_install_failed]);

                const toast = findChild(root.Window.window.contentItem, "toast");
                tryCompare(toast, "opacity", 1, framesWaitMs);
                // Grabbed at once: no frame passes between, so the toast's hold has not run out
                // however many frames a loaded machine draws while a test waits.
                verify(TestSupport.grab(app, "lite_start_without_mod_toast"));
                compare(toast.opacity, 1, "the toast was whole when grabbed");
                // The grey text stands out of the toast's dark box along its middle line.
                const box = toast.mapToItem(null, 0, 0);
                const ground = rgba(TestSupport.pixel(box.x + 4, box.y + 4))[0];
                let text = 0;
                for (let x = box.x; x < box.x + toast.width; ++x)
                    text += rgba(TestSupport.pixel(x, box.y + toast.height / 2))[0] > ground + 60 ? 1 : 0;
                verify(text > 10, "toast text drawn: " + text + " pixels over " + ground);
            } finally {
                LibraryFixture.library.modNotPlacedGameId = -1;
                TestSupport.setProduct("stelo");
            }
        }

        // A light pixel count of an item's area in the last grab.
        function lightIn(item) {
            const p = item.mapToItem(null, 0, 0);
            return TestSupport.lightPixels(p.x, p.y, item.width, item.height);
        }

        function test_liteFrameUpdateBarTrayAndDetailPanels() {
            TestSupport.setProduct("steloLite");
            const window = root.Window.window;
            const windowHeight = window.height;
            window.height = 1300;
            try {
                LibraryFixture.library.setGames([{
                            "gameId": 7,
                            "name": "原神",
                            "modState": "steloInstalled",
                            "platform": "steam",
                            "showTag": 0,
                            "source": "official"
                        }, {
                            "gameId": 9,
                            "name": "Deep Space",
                            "modState": "steloNotInstall",
                            "type": "origin3D",
                            "platform": "steam",
                            "showTag": 0,
                            "launchCmd": "steam://rungameid/9"
                        }]);
                const popUps = () => TestSupport.trayCalls().filter(call => call === "popUpContextMenu").length;
                const before = popUps();
                const app = createTemporaryObject(liteComponent, root);
                const lite = findChild(app, "LiteMainPage");
                tryCompare(lite.viewModel, "pageState", PageState.Normal);
                tryCompare(lite.viewModel, "selectedGameId", 7);
                tryCompare(findChild(app, "uninstallButton"), "visible", true);

                // The tray icon is up with the product title and listens while the page lives.
                verify(TestSupport.trayCalls().includes("setToolTip " + lite.liteTitle));
                TestSupport.trayRightDown();
                compare(popUps(), before + 1);

                const bar = findChild(app, "liteTitleBar");
                compare(bar.mapToItem(app, 0, 0).y, 0);
                compare(findChild(bar, "actionBarTitle").text, lite.liteTitle);
                verify(!findChild(bar, "minimizeButton").visible);
                verify(!findChild(bar, "maximizeButton").visible);
                const updateBar = findChild(app, "updateBarPlace");
                const listPane = findChild(app, "listPane");
                compare(updateBar.mapToItem(app, 0, updateBar.height).y, app.height);
                compare(updateBar.width, listPane.width);
                verify(findChild(updateBar, "otaBarVersion").text !== "");

                const detail = findChild(app, "liteDetail");
                verify(findChild(detail, "modSection").visible);
                compare(findChild(detail, "sourceLabel").visible, true);
                drawFrame(app);
                verify(TestSupport.grab(app, "lite_main_page_detail"));
                verify(lightIn(findChild(bar, "actionBarTitle")) > 0, "title drawn");
                verify(lightIn(findChild(updateBar, "otaBarVersion")) > 0, "version drawn");
                verify(lightIn(findChild(detail, "detailName")) > 0, "game name drawn");
                // Below the panels only the dark pane with its pattern shows.
                const corner = detail.mapToItem(null, detail.width - 4, detail.height - 4);
                const background = rgba(TestSupport.pixel(corner.x, corner.y));
                verify(background[0] >= 0x14 && background[0] <= 0x40, "pane background " + background);

                // The native 3D game starts through the page.
                mouseClick(findChild(app, "liteGameList").itemAtIndex(1));
                tryCompare(lite.viewModel, "selectedGameId", 9);
                tryVerify(() => findChild(detail, "launchButton") !== null);
                mouseClick(findChild(detail, "launchButton"));
                tryVerify(() => LibraryFixture.library.calls.includes("startGame 9"));

                // A gone page no longer listens to the tray.
                app.destroy();
                tryVerify(() => findChild(root, "LiteApp") === null);
                TestSupport.trayRightDown();
                compare(popUps(), before + 1);
            } finally {
                TestSupport.setProduct("stelo");
                window.height = windowHeight;
            }
        }
    }
}
