// The detail page's actions end to end below the view, and the lite page's start of its selected
// game: the view models on the real mod repository with real archives and game folders, and the
// real game start on the real messenger with a recording stand-in for the monitor plugin.

#include "ui/page/game_detail/game_detail_page_view_model.h"
#include "ui/page/library/app_game_library_source.h"
#include "ui/page/lite/lite_main_page_view_model.h"

#include "gaming/gaming_fixture.h"
#include "manager/mod/mod_paths.h"
#include "playwatch/fake_event_plugin.h"

#include "engine/event_channel.h"
#include "engine/method_channel.h"

#include "support/eventually.h"
#include "support/qml_task_result.h"
#include "support/temp_log_folder.h"

#include <gtest/gtest.h>

#include <functional>

namespace stelo {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using test::await;
using test::eventually;

const QByteArray kUsersDxgi = "user's own dxgi";
const QByteArray kModDxgi = "MZ mod loader";

class GameDetailFlow : public test::GamingFixture {
protected:
    void SetUp() override {
        GamingFixture::SetUp();
        engine::MethodChannel(messenger->plugins(), "playwatch")
            .setMethodCallHandler([](const engine::MethodCall &, auto result) { result->success(); });
        engine::EventChannel(messenger->plugins(), "playwatch/event")
            .setStreamHandler(std::make_unique<test::FakeEventPlugin>(sink));
        launchApp = [this](QString launchCmd) -> QCoro::Task<bool> {
            launches.append(launchCmd);
            co_return true;
        };
        serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310"))));
        installGame(QStringLiteral("2310"), QStringLiteral("Foo"));
        test::writeFileBytes(modFolder(QStringLiteral("Foo")) + QStringLiteral("/dxgi.dll"), kUsersDxgi);
        Windows3DModRepo &mods = startedWithFiles();
        ASSERT_EQ(await(mods.loadModList()), ModResultEnum::success);
        startedGaming();
        ASSERT_TRUE(eventually([this] { return *sink != nullptr; }));
    }

    GameDetailServices pageServices() {
        GameDetailServices page;
        page.repo = repo.get();
        page.startGame = [this](GameVO game) {
            return gaming->startGame(std::move(game));
        };
        return page;
    }

    // Opens the page on the listed Steam game Foo.
    static void showFoo(GameDetailPageViewModel &page) {
        page.setGameId(QStringLiteral("101"));
        page.setAppId(QStringLiteral("2310"));
        page.setPlatform(QStringLiteral("steam"));
        page.init();
    }

    // The shown game as the page hands it over, with the scanner's launch address.
    GameVO shown(const GameDetailPageViewModel &model) const { return launchable(*model.game()); }

    static GameVO launchable(GameVO game) {
        game.launchCmd = QStringLiteral("steam://rungameid/2310");
        game.exeBaseName = QStringLiteral("Foo.exe");
        return game;
    }

    GameVO listed() const { return repo->allSupportGames().first(); }

    void sendExited() {
        const EncodableMap exited{{"platform", int32_t{1}},
                                  {"gameId", "steam_2310"},
                                  {"state", int32_t{5}},
                                  {"processId", int32_t{4242}},
                                  {"timestamp", "2024-05-06 07:08:09"}};
        (*sink)->success(EncodableValue(EncodableMap{{"steam_2310", exited}}));
    }

    std::shared_ptr<std::unique_ptr<engine::EventSink>> sink =
        std::make_shared<std::unique_ptr<engine::EventSink>>();
    QStringList launches;
};

TEST_F(GameDetailFlow, InstallStartIn3DThenIn2DAndUninstall) {
    GameDetailPageViewModel model(pageServices());
    showFoo(model);
    ASSERT_EQ(model.pageState(), PageState::normal);
    EXPECT_EQ(model.game()->modState, SteloState::steloNotInstall);

    EXPECT_EQ(await(model.installModForGame(*model.game())), QStringLiteral("success"));
    EXPECT_EQ(model.game()->modState, SteloState::steloInstalled);
    // Mod files enter the game folder only while the game runs.
    EXPECT_EQ(dxgi(QStringLiteral("Foo")), kUsersDxgi);

    model.setPrefer3D(QVariant::fromValue(*model.game()), true);
    ASSERT_TRUE(eventually([&] { return model.game()->preferMode == PreferMode::mode3D; }));
    EXPECT_TRUE(await(model._startGame(shown(model))).launched);
    EXPECT_EQ(launches, QStringList({QStringLiteral("steam://rungameid/2310")}));
    EXPECT_EQ(dxgi(QStringLiteral("Foo")), kModDxgi);
    sendExited();
    ASSERT_TRUE(eventually([this] { return gaming->runningGames().isEmpty(); }));
    EXPECT_TRUE(eventually([this] { return dxgi(QStringLiteral("Foo")) == kUsersDxgi; }));

    model.setPrefer3D(QVariant::fromValue(*model.game()), false);
    ASSERT_TRUE(eventually([&] { return model.game()->preferMode == PreferMode::mode2D; }));
    EXPECT_TRUE(await(model._startGame(shown(model))).launched);
    EXPECT_EQ(dxgi(QStringLiteral("Foo")), kUsersDxgi);
    sendExited();
    ASSERT_TRUE(eventually([this] { return gaming->runningGames().isEmpty(); }));

    EXPECT_TRUE(await(model.deleteModForGame(*model.game())));
    EXPECT_EQ(model.game()->modState, SteloState::steloNotInstall);
    EXPECT_EQ(dxgi(QStringLiteral("Foo")), kUsersDxgi);
}

TEST_F(GameDetailFlow, TheLitePageStartsItsGameThroughTheSameGameStart) {
    AppGameLibrarySource source(pageServices());
    LiteMainPageViewModel lite(source);
    EXPECT_EQ(test::qmlTaskResult(lite.installModForGame(listed())).toString(), "success");
    ASSERT_EQ(listed().modState, SteloState::steloInstalled);

    GameVO unlaunchable = listed();
    unlaunchable.launchCmd.reset();
    EXPECT_EQ(await(lite._startGame(unlaunchable)), GameStart{});
    EXPECT_TRUE(launches.isEmpty());

    EXPECT_TRUE(await(lite._startGame(launchable(listed()))).launched);
    EXPECT_EQ(launches, QStringList({QStringLiteral("steam://rungameid/2310")}));
    EXPECT_EQ(dxgi(QStringLiteral("Foo")), kModDxgi);
    sendExited();
    ASSERT_TRUE(eventually([this] { return gaming->runningGames().isEmpty(); }));
    EXPECT_TRUE(eventually([this] { return dxgi(QStringLiteral("Foo")) == kUsersDxgi; }));

    // A monitor that refuses the game: no start, the files out again, the reason logged.
    test::TempLogFolder logs;
    engine::MethodChannel(messenger->plugins(), "playwatch")
        .setMethodCallHandler(
            [](const engine::MethodCall &, auto result) { result->error("AddGame refused"); });
    EXPECT_EQ(await(lite._startGame(launchable(listed()))), GameStart{});
    EXPECT_EQ(launches.size(), 1);
    EXPECT_EQ(dxgi(QStringLiteral("Foo")), kUsersDxgi);
    EXPECT_TRUE(logs.todayLines("main").join("\n").contains("start of Foo failed")) << "logged";
}

// Either page tells the user when its game started without the mod: a broken stored archive
// cannot be placed, and the page's start gives QML the install failure's toast; a good start
// gives none.
TEST_F(GameDetailFlow, AStartWithoutItsModGivesEitherPageTheInstallFailureToast) {
    GameDetailPageViewModel detail(pageServices());
    showFoo(detail);
    AppGameLibrarySource source(pageServices());
    LiteMainPageViewModel lite(source);
    ASSERT_EQ(test::qmlTaskResult(lite.installModForGame(listed())).toString(), "success");
    const QByteArray archive = test::fileBytes(modArchivePath(101));
    ASSERT_FALSE(archive.isEmpty());

    struct Case {
        const char *name;
        std::function<QCoro::QmlTask(const QVariant &game)> start;
        bool brokenArchive;
        const char *toast;
    };
    const Case cases[] = {
        {"detail, good", [&](const QVariant &game) { return detail._startGame(game); }, false, ""},
        {"detail, broken", [&](const QVariant &game) { return detail._startGame(game); }, true,
         "str_mod_install_failed"},
        {"lite, good", [&](const QVariant &game) { return lite._startGame(game); }, false, ""},
        {"lite, broken", [&](const QVariant &game) { return lite._startGame(game); }, true,
         "str_mod_install_failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFileBytes(modArchivePath(101),
                             c.brokenArchive ? QByteArray("not a zip archive") : archive);

        EXPECT_EQ(test::qmlTaskResult(c.start(QVariant::fromValue(launchable(listed())))).toString(),
                  QLatin1String(c.toast));

        EXPECT_EQ(dxgi(QStringLiteral("Foo")), c.brokenArchive ? kUsersDxgi : kModDxgi);
        sendExited();
        ASSERT_TRUE(eventually([this] { return gaming->runningGames().isEmpty(); }));
        // The game's end removes the mod's files on a worker that reads the archive; the next case
        // rewrites the archive only once that removal is over (an identical call shares it).
        await(repo->deleteModFileForGame(101));
        EXPECT_EQ(dxgi(QStringLiteral("Foo")), kUsersDxgi);
    }
    EXPECT_EQ(launches.size(), 4);
}

} // namespace
} // namespace stelo
