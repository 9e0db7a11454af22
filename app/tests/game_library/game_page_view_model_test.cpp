// The library's view models against a fake library: the tab rules and the show filter of both
// editions, the two orders, the search with pinyin, the reload's order and page states, a reload
// that outlives its page and library, and the lite page's selection.

#include "support/await.h"
#include "support/eventually.h"
#include "support/scoped_variant.h"
#include "support/temp_log_folder.h"
#include "support/ui/fake_game_library.h"
#include "ui/page/full/game/game_page_view_model.h"
#include "ui/page/full/game/game_vo_sort.h"
#include "ui/page/library/game_list_order.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace stelo::test {
namespace {

// Reduces a list to its names in order, so one EXPECT_EQ checks both a tab's contents and its
// order.
QStringList names(const GameVOList &games) {
    QStringList result;
    for (const GameVO &game : games) {
        result.append(game.name);
    }
    return result;
}

// Builds the five dimension texts a ScopedVariant takes. Only the third, the product, changes
// between the tests: "stelo" gives the full edition and "steloLite" the lite one.
DimensionTexts edition(const char *product) {
    return {"cn", "quorra", product, "production", "official"};
}

// One row of the show-filter table: the game's platform, show tag and origin3D type, then whether
// the full edition and the lite edition each list it.
struct ShowCase {
    bool vortia;
    qint64 showTag;
    bool origin3D;
    bool fullShows;
    bool liteShows;
};

TEST(GameLibraryShowFilter, EachEditionListsItsOwnGames) {
    // Without origin3D, the full edition lists a non-vortia game only with tag 1 and a vortia game
    // only with tag 0, and the lite edition does the reverse. The origin3D game is listed by both
    // editions in both of its rows.
    const ShowCase cases[] = {
        {false, 0, false, false, true}, {false, 1, false, true, false}, {true, 0, false, true, false},
        {true, 1, false, false, true},  {false, 0, true, true, true},   {true, 1, true, true, true},
    };
    for (const ShowCase &c : cases) {
        GameVO game = makeGame(1, QStringLiteral("g"), SteloState::steloNotInstall,
                               c.origin3D ? GameType::origin3D : GameType::mod3D,
                               c.vortia ? GamePlatformType::vortia : GamePlatformType::steam);
        game.showTag = c.showTag;
        const QString label =
            QStringLiteral("vortia=%1 tag=%2 origin3D=%3").arg(c.vortia).arg(c.showTag).arg(c.origin3D);
        {
            // showInLibrary takes only the game, so the edition comes from the current
            // ScopedVariant. Each edition sits in its own block so that its variant has ended
            // before the next one is set.
            ScopedVariant full(edition("stelo"));
            EXPECT_EQ(showInLibrary(game), c.fullShows) << label.toStdString();
        }
        {
            ScopedVariant lite(edition("steloLite"));
            EXPECT_EQ(showInLibrary(game), c.liteShows) << label.toStdString();
        }
    }
}

// Runs under the full edition against a fake library, with seven supported games that together
// cover every state, type and platform the tabs split on.
class GamePageViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Full edition: a Steam game with show tag 1 is listed.
        for (GameVO &game : games) {
            game.showTag = 1;
        }
    }

    // Clears the calls that init recorded, so later checks on library.calls see only what the test
    // body caused.
    void start(GamePageViewModel &vm) {
        await(vm.init());
        library.calls.clear();
    }

    // A member constructed before the test body runs, so the full edition stays in force for every
    // view model the body creates.
    ScopedVariant variant{edition("stelo")};
    FakeGameLibrary library;
    GameVOList games{
        makeGame(1, QStringLiteral("Converted"), SteloState::steloInstalled, GameType::mod3D,
                 GamePlatformType::steam, 300),
        makeGame(2, QStringLiteral("Missing"), SteloState::appNotInstall),
        makeGame(3, QStringLiteral("Plain"), SteloState::steloNotInstall, GameType::mod3D,
                 GamePlatformType::steam, 200),
        makeGame(4, QStringLiteral("Busy"), SteloState::steloInstalling, GameType::mod3D,
                 GamePlatformType::steam, 100),
        makeGame(5, QStringLiteral("Native"), SteloState::steloNotInstall, GameType::origin3D,
                 GamePlatformType::epic, 400),
        makeGame(6, QStringLiteral("NativeMissing"), SteloState::appNotInstall, GameType::origin3D),
        makeGame(7, QStringLiteral("Updating"), SteloState::steloNeedUpdate, GameType::mod3D,
                 GamePlatformType::steam, 50),
    };
};

TEST_F(GamePageViewModelTest, EveryTabListsItsGames) {
    GamePageViewModel vm(library);
    start(vm);
    // After init and before any publication, the tab is empty: the fake publishes no list on its
    // own.
    EXPECT_TRUE(vm.getGamePageData(GamePageTab::allSupport).isEmpty()) << "nothing before the first list";
    library.setAllSupportGames(games);
    // The one unsupported game, "Other", is expected under all and installed but not under
    // allSupport. This shows that the unsupported list joins only those two tabs.
    library.setNotSupportGames({makeGame(-1, QStringLiteral("Other"), SteloState::steloNotInstall,
                                         GameType::unknown, GamePlatformType::unknown, 500)});
    vm.setGameSort(GameSort::alphabetical);

    // Worked split: installed leaves out the two appNotInstall games. installed3D keeps only
    // steloInstalled and steloNeedUpdate. notInstalled drops NativeMissing because it is origin3D.
    // notStelo holds the mod3D games with no stelo, so Busy is not in it.
    const QList<std::pair<GamePageTab::Value, QStringList>> expected{
        {GamePageTab::all,
         {"Busy", "Converted", "Missing", "Native", "NativeMissing", "Other", "Plain", "Updating"}},
        {GamePageTab::allSupport,
         {"Busy", "Converted", "Missing", "Native", "NativeMissing", "Plain", "Updating"}},
        {GamePageTab::installed, {"Busy", "Converted", "Native", "Other", "Plain", "Updating"}},
        {GamePageTab::origin3D, {"Native", "NativeMissing"}},
        {GamePageTab::installed3D, {"Converted", "Updating"}},
        {GamePageTab::notInstalled, {"Missing"}},
        {GamePageTab::notStelo, {"Missing", "Plain"}},
    };
    for (const auto &[tab, list] : expected) {
        EXPECT_EQ(names(vm.getGamePageData(tab)), list) << GamePageTab::text(tab).toStdString();
    }
    // supportList ignores the alphabetical order set above and keeps its rank order, so Converted
    // leads even though Busy comes first by name.
    EXPECT_EQ(names(vm.supportList()).first(), QStringLiteral("Converted")) << "state rank, highest first";
}

// expandOrCollapseTab toggles a tab in the collapsed set, so a second call on notStelo unfolds it
// again. setSelectTab empties the whole set, which drops origin3D too, although installed3D was
// never collapsed.
TEST_F(GamePageViewModelTest, TabChoiceUnfoldsAndTheCollapsedSetIsNewEachTime) {
    GamePageViewModel vm(library);
    vm.expandOrCollapseTab(GamePageTab::notStelo);
    vm.expandOrCollapseTab(GamePageTab::origin3D);
    EXPECT_TRUE(vm.isCollapsed(GamePageTab::notStelo));
    vm.expandOrCollapseTab(GamePageTab::notStelo);
    EXPECT_FALSE(vm.isCollapsed(GamePageTab::notStelo));
    vm.setSelectTab(GamePageTab::installed3D);
    EXPECT_TRUE(vm.collapsedTabs().isEmpty());
}

// Latin names come first and ignore case ("apex" before "Zelda"), then Chinese names, then the
// rest; among the rest the empty name comes before "2048".
TEST(GameVOSortTest, AlphabeticalPutsLatinThenChineseThenTheRest) {
    GameVOList list;
    for (const char *name : {"2048", "", "原神", "王者荣耀", "Zelda", "apex"}) {
        // Ids run from 1 to 6 because each new id is taken from the list's current size.
        list.append(makeGame(list.size() + 1, QString::fromUtf8(name)));
    }
    EXPECT_EQ(
        names(GameVOSort::sorted(list, GameSort::alphabetical)),
        QStringList({"apex", "Zelda", QString::fromUtf8("王者荣耀"), QString::fromUtf8("原神"), "", "2048"}));
}

// The larger value comes first (30 before 10). The appNotInstall game goes last whatever its
// value, here -1.
TEST(GameVOSortTest, DateShowsTheNewestFirstAndNotInstalledLast) {
    const GameVOList list{
        makeGame(1, "old", SteloState::steloNotInstall, GameType::mod3D, GamePlatformType::steam, 10),
        makeGame(2, "absent", SteloState::appNotInstall, GameType::mod3D, GamePlatformType::steam, -1),
        makeGame(3, "new", SteloState::steloNotInstall, GameType::mod3D, GamePlatformType::steam, 30)};
    EXPECT_EQ(names(GameVOSort::sorted(list, GameSort::date)), QStringList({"new", "old", "absent"}));
}

// Worked rules: the query is a case-insensitive substring of the name ("LEG", "x l") or of its
// full pinyin or pinyin initials. Leading spaces are dropped but trailing ones are kept, so "  ys"
// matches and "ys " does not. A blank query matches everything, and an empty name matches nothing.
TEST(GameSearchTest, MatchesNamePinyinAndInitials) {
    const struct {
        const char *name;
        const char *query;
        bool matches;
    } cases[] = {
        {"原神", "yuanshen", true},       {"原神", "ys", true},
        {"原神", "  ys", true},           {"原神", "ys ", false},
        {"王者荣耀", "wzry", true},       {"王者荣耀", "wangzhe", true},
        {"王者荣耀", "ys", false},        {"Apex Legends", "LEG", true},
        {"Apex Legends", "x l", true},    {"Apex Legends", "   ", true},
        {"Apex Legends", "zelda", false}, {"", "a", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GamePageViewModel::_match(QString::fromUtf8(c.name), QString::fromUtf8(c.query)), c.matches)
            << c.name << " / '" << c.query << "'";
    }
}

// "ys" leaves only the unsupported 原神 under all. "nat" keeps Native and NativeMissing under
// origin3D and empties notStelo.
TEST_F(GamePageViewModelTest, SearchNarrowsBothListsAndLoadClearsIt) {
    GamePageViewModel vm(library);
    start(vm);
    library.setAllSupportGames(games);
    library.setNotSupportGames({makeGame(-1, QString::fromUtf8("原神"))});
    vm.filter(QStringLiteral("ys"));
    EXPECT_EQ(names(vm.getGamePageData(GamePageTab::all)), QStringList({QString::fromUtf8("原神")}));
    vm.filter(QStringLiteral("nat"));
    EXPECT_EQ(names(vm.getGamePageData(GamePageTab::origin3D)).size(), 2);
    EXPECT_TRUE(vm.getGamePageData(GamePageTab::notStelo).isEmpty());
    // A load resets the search text, so the tabs show every game again.
    await(vm.load());
    EXPECT_EQ(vm.searchText(), QString());
    // The seven supported games plus the one unsupported game give eight.
    EXPECT_EQ(vm.getGamePageData(GamePageTab::all).size(), games.size() + 1);
}

// getGamePageData must sort a copy: reading a tab under the alphabetical order leaves supportList
// in its rank order.
TEST_F(GamePageViewModelTest, ReadingATabChangesNoState) {
    GamePageViewModel vm(library);
    start(vm);
    library.setAllSupportGames(games);
    const GameVOList before = vm.supportList();
    vm.setGameSort(GameSort::alphabetical);
    vm.getGamePageData(GamePageTab::allSupport);
    EXPECT_EQ(names(vm.supportList()), names(before));
}

// A step that throws stops every step after it and turns the result into jsonLoadFailed. Without a
// throw, the list result is passed through unchanged. In every case the page state goes to loading
// and then to normal.
TEST_F(GamePageViewModelTest, LoadRunsItsStepsInOrderAndAlwaysEndsNormal) {
    const struct {
        const char *throwing;
        ModResultEnum listResult;
        ModResultEnum expected;
        QStringList calls;
    } cases[] = {
        {"",
         ModResultEnum::success,
         ModResultEnum::success,
         {"waitForLocalApps", "loadingAll", "loadModList", "checkAllOta"}},
        {"",
         ModResultEnum::jsonLoadFailed,
         ModResultEnum::jsonLoadFailed,
         {"waitForLocalApps", "loadingAll", "loadModList", "checkAllOta"}},
        {"loadingAll",
         ModResultEnum::success,
         ModResultEnum::jsonLoadFailed,
         {"waitForLocalApps", "loadingAll"}},
        {"loadModList",
         ModResultEnum::success,
         ModResultEnum::jsonLoadFailed,
         {"waitForLocalApps", "loadingAll", "loadModList"}},
    };
    for (const auto &c : cases) {
        // A fresh fake for each case, so its calls, thrown step and result do not carry over to
        // the next case.
        FakeGameLibrary fake;
        fake.throwingStep = QString::fromLatin1(c.throwing);
        fake.loadResult = c.listResult;
        GamePageViewModel vm(fake);
        QList<PageState::Value> states;
        // Records the state at each change signal, so the check sees exactly two transitions and
        // their order.
        QObject::connect(&vm, &BaseViewModel::pageStateChanged, [&] { states.append(vm.pageState()); });
        // No init has run, so load is the first thing to move the state away from notInit.
        EXPECT_EQ(vm.pageState(), PageState::notInit);
        EXPECT_EQ(await(vm.load()), c.expected) << c.throwing;
        EXPECT_EQ(fake.calls, c.calls) << c.throwing;
        EXPECT_EQ(states, QList<PageState::Value>({PageState::loading, PageState::normal})) << c.throwing;
    }
}

TEST_F(GamePageViewModelTest, ADisposedViewModelHearsNothing) {
    auto *vm = new GamePageViewModel(library);
    start(*vm);
    QSignalSpy changes(vm, &GamePageViewModel::changed);
    // After dispose, no publication from the library reaches the view model: no changed signal
    // fires and supportList stays empty.
    vm->dispose();
    library.setAllSupportGames(games);
    library.setNotSupportGames(games);
    library.setAutoLoading(true);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(vm->supportList().isEmpty());
    delete vm;
    // This publication comes after the delete; the deleted view model must leave no listener on
    // the library for it to reach.
    library.setAllSupportGames({});
}

TEST_F(GamePageViewModelTest, ALoadOutlivingItsPageChangesNothing) {
    auto *vm = new GamePageViewModel(library);
    // The load starts, and the view model is deleted before its task is awaited; the task still
    // finishes with success.
    auto task = vm->load();
    delete vm;
    EXPECT_EQ(await(std::move(task)), ModResultEnum::success);
}

// The QML test program destroys a page when its test function ends and the library with the
// engine of its file: a reload held at any of its steps until then resumes into neither.
TEST_F(GamePageViewModelTest, AReloadOutlivingItsPageAndLibraryEndsAtItsStep) {
    TempLogFolder logs;
    const QString steps[] = {QStringLiteral("waitForLocalApps"), QStringLiteral("loadingAll"),
                             QStringLiteral("loadModList")};
    // The log folder is shared across the loop, so the count of "library is gone" lines grows by
    // one with each held step.
    qsizetype ended = 0;
    for (const QString &held : steps) {
        StepHold hold;
        auto *fake = new FakeGameLibrary;
        fake->heldStep = held;
        fake->hold = &hold;
        auto *vm = new GamePageViewModel(*fake);
        QCoro::Task<> start = vm->init();
        // Waits until the fake has entered the held step, so both deletes below happen while the
        // reload is suspended there.
        ASSERT_TRUE(eventually([&] { return fake->calls.contains(held); })) << held.toStdString();
        delete vm;
        delete fake;
        // The hold is released only after the page and the library are both gone, so the reload
        // resumes into neither.
        hold.release();
        await(std::move(start));
        const QStringList lines = logs.todayLines(QStringLiteral("main"));
        EXPECT_EQ(lines.filter(QStringLiteral("load ended: the library is gone")).size(), ++ended)
            << held.toStdString();
        EXPECT_TRUE(lines.filter(QStringLiteral("load failed")).isEmpty()) << held.toStdString();
    }
}

} // namespace
} // namespace stelo::test
