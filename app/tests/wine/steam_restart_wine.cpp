// The application starts again a moment after a Steam game started, under real Wine: no Steam
// client runs in the fresh prefix, so its registry holds no running value for the game, as in the
// half minute before Wine writes it. The game's process in its folder is what tells.

#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_paths.h"
#include "manager/mod/mod_placement.h"
#include "mod/mod_files_fixture.h"
#include "utils/windows/windows_api.h"

#include "support/eventually.h"
#include "wine/wine_prefix.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

using test::await;
using test::eventually;

class SteamRestartWineTest : public test::ModFilesFixture {
protected:
    void SetUp() override {
        if (!wine.available()) {
            GTEST_SKIP() << test::WinePrefix::skipReason();
        }
        ASSERT_TRUE(wine.boot()) << "wineboot could not make the prefix";
        ModFilesFixture::SetUp();
    }

    test::WinePrefix wine{prefix};
};

TEST_F(SteamRestartWineTest, ARestartRightAfterTheGameStartedLeavesItsModUntilItEnds) {
    // The library knows no program name of the game: only its folder can tell it runs.
    serveList(test::currentList(game(301, QStringLiteral("Foo"), QStringLiteral("570"))));
    installGame(QStringLiteral("570"), QStringLiteral("Foo"));
    const QString program = QStringLiteral("Games/Foo/bin/Foo.exe");
    ASSERT_TRUE(wine.copyProgram(QStringLiteral("GameUntilQuit.exe"), program));
    const QString folder = install(QStringLiteral("Foo")) + QStringLiteral("/bin");
    test::writeFileBytes(folder + QStringLiteral("/dxgi.dll"), "user's own dxgi");
    test::writeFileBytes(folder + QStringLiteral("/reshade-shaders/user.fx"), "user's shader");
    Windows3DModRepo &mods = startedWithFiles();
    ASSERT_EQ(await(mods.installMod(301)), ModResultEnum::success);
    ASSERT_TRUE(await(mods.addModFileForGame(301)));
    ASSERT_TRUE(await(WindowsAPI::launchApp(QStringLiteral("C:\\Games\\Foo\\bin\\Foo.exe"))));
    const auto gameRuns = [&folder] {
        return processRunState(QString(), {folder}) == GameRunState::running;
    };
    ASSERT_TRUE(eventually(gameRuns, 90000)) << "the game never ran";

    // The application quits and starts again.
    repo.reset();
    startedWithFiles();
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader")
        << "the start-up pulled the mod from the running game";
    ASSERT_EQ(repo->placementsLeftRunning().size(), 1);

    prefix.writeFile(QStringLiteral("drive_c/") + program + QStringLiteral(".quit"), "");
    ASSERT_TRUE(eventually([&gameRuns] { return !gameRuns(); }, 90000)) << "the game never ended";
    EXPECT_TRUE(await(repo->settleLeftPlacements(301)));
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "user's own dxgi");
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/reshade-shaders/user.fx")), "user's shader");
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/addon")));
    EXPECT_FALSE(QFileInfo::exists(modDownloadDir(301) + QLatin1Char('/') + kModJournalName));
}

} // namespace
} // namespace stelo
