#include "ui/page/game_detail/game_detail_page_view_model.h"

#include "mod/mod_repo_fixture.h"

#include <stdexcept>

namespace stelo {
namespace {

using test::await;

class GameDetailViewModel : public test::ModRepoFixture {
protected:
    GameDetailServices pageServices() {
        GameDetailServices page;
        page.repo = repo.get();
        page.startGame = [this](GameVO game) -> QCoro::Task<GameStart> {
            if (game.name == QStringLiteral("Broken")) {
                throw std::runtime_error("registration failed");
            }
            startedGames << game.name;
            co_return GameStart{.launched = true};
        };
        return page;
    }

    std::unique_ptr<GameDetailPageViewModel> page(const QString &gameId, const QString &appId,
                                                  const QString &platform) {
        auto model = std::make_unique<GameDetailPageViewModel>(pageServices());
        model->setGameId(gameId);
        model->setAppId(appId);
        model->setPlatform(platform);
        QObject::connect(model.get(), &BaseViewModel::pageStateChanged, model.get(),
                         [this, raw = model.get()] { states << raw->pageState(); });
        model->init();
        return model;
    }

    QList<PageState::Value> states;
    QStringList startedGames;
};

TEST_F(GameDetailViewModel, FindsTheGameAndFollowsOnlyTheSupportedGamesUntilDisposed) {
    started();
    ASSERT_EQ(await(repo->loadModList()), ModResultEnum::success);
    auto model = page(QStringLiteral("101"), QStringLiteral("null"), QStringLiteral("steam"));
    EXPECT_EQ(states, QList<PageState::Value>({PageState::loading, PageState::normal}));
    ASSERT_TRUE(model->game().has_value());
    EXPECT_EQ(model->game()->gameId, 101);

    serveList(test::currentList(test::steamGame(102, "4420")));
    ASSERT_TRUE(await(repo->loadModListFromNetwork()));
    EXPECT_EQ(model->pageState(), PageState::error);
    EXPECT_FALSE(model->game().has_value());

    serveList(test::twoGames);
    ASSERT_TRUE(await(repo->loadModListFromNetwork()));
    EXPECT_EQ(model->pageState(), PageState::normal);

    model->dispose();
    serveList(test::currentList(test::steamGame(102, "4420")));
    ASSERT_TRUE(await(repo->loadModListFromNetwork()));
    EXPECT_EQ(model->pageState(), PageState::normal);
    EXPECT_EQ(model->game()->gameId, 101);
}

TEST_F(GameDetailViewModel, AnUnsupportedInstalledGameIsFoundByAppAndPlatform) {
    selectApp(3, QStringLiteral("9999"));
    started();
    ASSERT_EQ(await(repo->loadModList()), ModResultEnum::success);
    auto found = page(QStringLiteral("-1"), QStringLiteral("9999"), QStringLiteral("steam"));
    EXPECT_EQ(found->pageState(), PageState::normal);
    EXPECT_FALSE(found->game()->isSupport);
    auto otherPlatform = page(QStringLiteral("-1"), QStringLiteral("9999"), QStringLiteral("epic"));
    EXPECT_EQ(otherPlatform->pageState(), PageState::error);
    auto noId = page(QString(), QStringLiteral("9999"), QStringLiteral("steam"));
    EXPECT_EQ(noId->pageState(), PageState::error);
}

TEST_F(GameDetailViewModel, UninstallOnlyFromTheInstalledAndUpdatableStates) {
    storeRow(test::steamGame(101, "2310"));
    selectApp(3, QStringLiteral("2310"));
    started();
    ASSERT_EQ(await(repo->loadModList()), ModResultEnum::success);
    auto model = page(QStringLiteral("101"), QStringLiteral("2310"), QStringLiteral("steam"));
    GameVO game = *model->game();
    for (const SteloState refused : {SteloState::steloReinstalling, SteloState::steloUpdating,
                                     SteloState::steloInstalling, SteloState::appNotInstall}) {
        game.modState = refused;
        EXPECT_FALSE(await(model->deleteModForGame(game))) << valueName(refused).toStdString();
    }
    EXPECT_TRUE(removals.isEmpty());

    failingGames << 101;
    game.modState = SteloState::steloInstalled;
    EXPECT_FALSE(await(model->deleteModForGame(game)));
    EXPECT_EQ(removals.size(), 1);
    EXPECT_EQ(storedGameIds(), QList<qint64>({101}));

    failingGames.clear();
    game.modState = SteloState::steloNeedUpdate;
    EXPECT_TRUE(await(model->deleteModForGame(game)));
    EXPECT_EQ(storedGameIds(), QList<qint64>());
}

TEST_F(GameDetailViewModel, StartForwardsTheGameAndAFailedStartIsFalse) {
    started();
    ASSERT_EQ(await(repo->loadModList()), ModResultEnum::success);
    auto model = page(QStringLiteral("101"), QString(), QStringLiteral("steam"));
    GameVO game = *model->game();
    EXPECT_TRUE(await(model->_startGame(game)).launched);
    EXPECT_EQ(startedGames, QStringList({QStringLiteral("Game 101")}));
    game.name = QStringLiteral("Broken");
    EXPECT_EQ(await(model->_startGame(game)), GameStart{});
}

} // namespace
} // namespace stelo
