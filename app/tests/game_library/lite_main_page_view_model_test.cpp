// The lite page's view model: the selection through list publications and searches, and the game
// operations' results.

#include "support/await.h"
#include "support/qml_task_result.h"
#include "support/scoped_variant.h"
#include "support/ui/fake_game_library.h"
#include "ui/page/lite/lite_main_page_view_model.h"

#include <gtest/gtest.h>

namespace stelo::test {
namespace {

// Runs under the lite edition against a fake library, with three games at the default show tag.
class LiteMainPageViewModelTest : public ::testing::Test {
protected:
    ScopedVariant variant{{"cn", "quorra", "steloLite", "production", "official"}};
    FakeGameLibrary library;
    // Lite edition: Steam games with show tag 0 are listed.
    GameVOList games{
        makeGame(10, QString::fromUtf8("原神"), SteloState::steloNotInstall),
        makeGame(20, QStringLiteral("Apex"), SteloState::steloInstalled),
        makeGame(30, QString::fromUtf8("王者荣耀"), SteloState::appNotInstall),
    };
};

// Returns -1 when nothing is shown, so an empty list can be compared in the same table as a filled
// one.
qint64 firstShown(const LiteMainPageViewModel &vm) {
    return vm.shownGames().isEmpty() ? -1 : vm.shownGames().first().gameId;
}

TEST_F(LiteMainPageViewModelTest, SelectionFollowsListsAndSearches) {
    LiteMainPageViewModel vm(library);
    await(vm.init());
    library.setAllSupportGames(games);
    // Apex is the only steloInstalled game, so it ranks first and is selected when the list
    // arrives.
    EXPECT_EQ(vm.selectedGameId(), 20) << "the first game by state rank";

    // Each step: an action, then the selected id, the shown ids' first and their count.
    const struct {
        const char *action;
        const char *argument;
        qint64 selected;
        qint64 first;
        qsizetype shown;
    } steps[] = {
        {"select", "30", 30, 20, 3},    {"filter", "wz", 30, 30, 1}, // still contains the selection
        {"filter", "zelda", -1, -1, 0},                              // nothing matches: no selection
        {"filter", "", 20, 20, 3},                                   // cleared: the first game again
        {"filter", "ys", -1, 10, 1},                                 // hides the selection
        {"publish", "", 20, 10, 1},  // new lists: first game of the whole list
        {"select", "99", 99, 10, 1}, // not listed: kept, nothing to show
    };
    for (const auto &step : steps) {
        const QString argument = QString::fromUtf8(step.argument);
        if (QByteArray(step.action) == "select") {
            vm.selectItem(argument.toLongLong());
        } else if (QByteArray(step.action) == "filter") {
            vm.filter(argument);
        } else {
            library.setAllSupportGames(games);
        }
        const std::string label = std::string(step.action) + " " + step.argument;
        EXPECT_EQ(vm.selectedGameId(), step.selected) << label;
        EXPECT_EQ(firstShown(vm), step.first) << label;
        EXPECT_EQ(vm.shownGames().size(), step.shown) << label;
    }
    // The kept id 99 names no listed game, so no item is returned.
    EXPECT_FALSE(vm.getSelectItem().has_value());
}

// With Apex given tag 1, the lite edition drops it and two games remain. The lists are published
// before init, so init must pick up lists that already exist.
TEST_F(LiteMainPageViewModelTest, OnlyTheEditionsGamesAreListed) {
    GameVOList mixed = games;
    mixed[1].showTag = 1;
    LiteMainPageViewModel vm(library);
    library.setAllSupportGames(mixed);
    await(vm.init());
    EXPECT_EQ(vm.games().size(), 2);
    // 原神 (steloNotInstall) ranks above 王者荣耀 (appNotInstall), so it is selected.
    EXPECT_EQ(vm.selectedGameId(), 10);
}

TEST_F(LiteMainPageViewModelTest, AutoLoadingIsMirrored) {
    LiteMainPageViewModel vm(library);
    await(vm.init());
    library.setAutoLoading(true);
    EXPECT_TRUE(vm.autoLoading());
    vm.dispose();
    library.setAutoLoading(false);
    EXPECT_TRUE(vm.autoLoading()) << "no update after dispose";
}

// Worked trace against the recorded calls: deleting the mod of a game without one returns false
// and records no call. _startGame records nothing without a launch command. The QVariant form of
// _startGame reaches startGame like the GameVO form. updateConfig differs from reConfigConfig only
// by the true flag.
TEST_F(LiteMainPageViewModelTest, OperationsCallTheRepositoryOnlyWhenTheyApply) {
    LiteMainPageViewModel vm(library);
    GameVO installed = games[1];
    GameVO plain = games[0];
    // qmlTaskResult gives the value that a QML-facing task finishes with, so the tests can compare
    // plain values.
    const auto value = qmlTaskResult;
    EXPECT_EQ(value(vm.installModForGame(plain)).toString(), "success");
    EXPECT_TRUE(value(vm.deleteModForGame(installed)).toBool());
    EXPECT_FALSE(value(vm.deleteModForGame(plain)).toBool());
    EXPECT_TRUE(value(vm.updateMod(installed)).toBool());
    EXPECT_FALSE(value(vm.reInstallModForGame(installed)).toBool());
    EXPECT_TRUE(value(vm.reConfigConfig(installed)).toBool());
    EXPECT_TRUE(value(vm.updateConfig(installed)).toBool());
    EXPECT_EQ(await(vm._startGame(installed)), GameStart{}) << "no launch command";
    installed.launchCmd = QStringLiteral("steam://rungameid/20");
    EXPECT_EQ(value(vm._startGame(QVariant::fromValue(installed))).toString(), QString()) << "no toast";
    EXPECT_EQ(library.calls,
              QStringList({"installMod 10 true", "deleteMod 20", "updateMod 20", "reinstallMod 20",
                           "reConfigGame 20 false", "reConfigGame 20 true", "startGame 20"}));
}

} // namespace
} // namespace stelo::test
