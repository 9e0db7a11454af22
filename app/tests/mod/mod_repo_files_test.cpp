/*
 * Exercises Windows3DModRepo's file work against a fixture that serves a game list and mod
 * archives, fakes a Wine prefix with installed games, and records the reports sent. Each test
 * serves a list, installs games, starts the repository with startedWithFiles, then drives
 * installation, placing, removal, reconfiguration and updates through await, checking the bytes on
 * disk, the stored rows, the progress entries and the reports. Where tasks are created before any
 * of them is awaited, the test checks that the repository runs them in the order they were asked,
 * or that one shared download serves both. Games are matched by game id, with "2310" as the
 * launcher id of "Foo".
 */
#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_paths.h"
#include "mod/mod_files_fixture.h"
#include "support/eventually.h"
#include "support/undeletable_file.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

using test::await;
using test::fileBytes;
using test::writeFileBytes;

class ModRepoFilesTest : public test::ModFilesFixture {
protected:
    // Scans every stored row for the first with this game id; nullptr means the game has no row,
    // which several tests use to check that an uninstallation removed it.
    SteloGameDaoPtr storedRow(qint64 gameId) {
        for (const SteloGameDaoPtr &row : await(database.database().steloGameDaos().readAll())) {
            if (row->gameId == gameId) {
                return row;
            }
        }
        return nullptr;
    }
    // The listed game "Foo" installed with the user's own dxgi.dll where the mod places its own;
    // the file's path.
    QString listedGameWithTheUsersDxgi() {
        serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310"))));
        installGame(QStringLiteral("2310"), QStringLiteral("Foo"));
        const QString dxgi = install(QStringLiteral("Foo")) + QStringLiteral("/bin/dxgi.dll");
        writeFileBytes(dxgi, "user's own dxgi");
        return dxgi;
    }
    // The same game with the user's own file where its configuration file goes; gives that path.
    QString listedGameWithTheUsersConfig() {
        serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310"))));
        installGame(QStringLiteral("2310"), QStringLiteral("Foo"));
        const QString config = prefix.documents() + QStringLiteral("/Foo/Engine.ini");
        writeFileBytes(config, "user's own settings");
        return config;
    }
    // True only when every kind in kAllModProgress has an empty progress entry, so a finished or
    // failed operation left no progress behind.
    bool noProgress() const {
        return std::all_of(kAllModProgress.begin(), kAllModProgress.end(),
                           [this](ModProgress kind) { return repo->progress(kind).isEmpty(); });
    }
};

TEST_F(ModRepoFilesTest, InstallDownloadsRecordsCopiesTheConfigurationAndReports) {
    serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310"))));
    installGame(QStringLiteral("2310"), QStringLiteral("Foo"));
    // Without the game's Documents folder the configuration cannot be copied and configStateCode
    // ends as 2 (see ReconfigureNeedsAnInstalledListedGame); with it the expected state is 0.
    QDir().mkpath(prefix.documents() + QStringLiteral("/Foo"));
    Windows3DModRepo &mods = startedWithFiles();

    // The second argument is stored as the row's prefer3D, checked just below.
    EXPECT_EQ(await(mods.installMod(101, true)), ModResultEnum::success);

    EXPECT_TRUE(QFileInfo(modArchivePath(101)).isFile());
    const SteloGameDaoPtr row = storedRow(101);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->prefer3D, true);
    EXPECT_EQ(row->configStateCode, 0);
    // The configuration bytes come from the served Engine.ini, copied into the game's Documents
    // folder.
    EXPECT_EQ(fileBytes(prefix.documents() + QStringLiteral("/Foo/Engine.ini")), "[3D]\nDepth=40\n");
    EXPECT_FALSE(QFileInfo::exists(install(QStringLiteral("Foo")) + QStringLiteral("/bin/dxgi.dll")))
        << "nothing is placed at installation";
    EXPECT_TRUE(noProgress());
    // Exactly one report: the installation sends game_mod_install_complete and nothing else.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first().name, QStringLiteral("game_mod_install_complete"));
    EXPECT_EQ(reports.first().value(QStringLiteral("game_name")), QStringLiteral("Foo"));
    EXPECT_EQ(reports.first().value(QStringLiteral("install_result")), QStringLiteral("Success"));
    EXPECT_EQ(reports.first().value(QStringLiteral("error_code")), QStringLiteral("0"));
    EXPECT_EQ(reports.first().value(QStringLiteral("mod_version")), QStringLiteral("3"));
    EXPECT_EQ(reports.first().value(QStringLiteral("profile_version")), QStringLiteral("2"));
}

TEST_F(ModRepoFilesTest, FailedInstallationsKeepTheEarlierOneAndReportFailed) {
    // The fourth argument names an archive the fixture does not serve, so the download fails.
    serveList(test::currentList(
        game(101, QStringLiteral("Foo"), QStringLiteral("2310"), QStringLiteral("absent.zip"))));
    installGame(QStringLiteral("2310"), QStringLiteral("Foo"));
    // A row stored earlier with prefer3D false; the failed installation must leave it unchanged.
    storeRow(game(101, QStringLiteral("Foo"), QStringLiteral("2310")), false);
    Windows3DModRepo &mods = startedWithFiles();

    EXPECT_EQ(await(mods.installMod(101)), ModResultEnum::modDownloadFailed);
    // An id missing from the list also fails as a download failure, and its report has "null" for
    // the game name and the mod version.
    EXPECT_EQ(await(mods.installMod(999)), ModResultEnum::modDownloadFailed);

    ASSERT_TRUE(storedRow(101));
    EXPECT_EQ(storedRow(101)->prefer3D, false);
    EXPECT_TRUE(noProgress());
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.at(0).value(QStringLiteral("install_result")), QStringLiteral("Failed"));
    // The first report carries error code 2 for the failed download.
    EXPECT_EQ(reports.at(0).value(QStringLiteral("error_code")), QStringLiteral("2"));
    EXPECT_EQ(reports.at(1).value(QStringLiteral("game_name")), QStringLiteral("null"));
    EXPECT_EQ(reports.at(1).value(QStringLiteral("mod_version")), QStringLiteral("null"));
}

TEST_F(ModRepoFilesTest, TwoInstallsAtOnceDownloadOnce) {
    serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310"))));
    Windows3DModRepo &mods = startedWithFiles();
    // Both installations are started before either is awaited, so the second begins while the
    // first still runs.
    auto both = [&mods]() -> QCoro::Task<QList<ModResultEnum>> {
        auto first = mods.installMod(101);
        auto second = mods.installMod(101);
        QList<ModResultEnum> results;
        results << co_await std::move(first);
        results << co_await std::move(second);
        co_return results;
    };
    EXPECT_EQ(await(both()), (QList<ModResultEnum>{ModResultEnum::success, ModResultEnum::success}));
    // One request for the archive and one row show that the two installations shared one download.
    EXPECT_EQ(files.requests(QStringLiteral("mod.zip")), 1);
    EXPECT_EQ(await(database.database().steloGameDaos().readAll()).size(), 1);
}

TEST_F(ModRepoFilesTest, ReinstallKeepsThePreferenceAndTheConfigurationState) {
    serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310"))));
    storeRow(game(101, QStringLiteral("Foo"), QStringLiteral("2310")), false);
    SteloGameDaoPtr old = storedRow(101);
    // A configuration state set by hand, so the test can see the reinstallation carry it over.
    old->configStateCode = 2;
    await(database.database().steloGameDaos().put(old));
    Windows3DModRepo &mods = startedWithFiles();

    EXPECT_EQ(await(mods.reinstallMod(101)), ModResultEnum::success);
    // A game id not in the list gives jsonLoadFailed here, unlike installMod, where an unknown id
    // gives modDownloadFailed.
    EXPECT_EQ(await(mods.reinstallMod(555)), ModResultEnum::jsonLoadFailed);

    const SteloGameDaoList rows = await(database.database().steloGameDaos().readAll());
    ASSERT_EQ(rows.size(), 1);
    // The reinstallation writes a new row (a different id) yet copies prefer3D and configStateCode
    // from the old one.
    EXPECT_NE(rows.first()->id, old->id);
    EXPECT_EQ(rows.first()->prefer3D, false);
    EXPECT_EQ(rows.first()->configStateCode, 2);
    EXPECT_TRUE(noProgress());
}

TEST_F(ModRepoFilesTest, PlaceThenUninstallPutsTheUsersFilesBack) {
    serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310"))));
    installGame(QStringLiteral("2310"), QStringLiteral("Foo"));
    const QString folder = install(QStringLiteral("Foo")) + QStringLiteral("/bin");
    writeFileBytes(folder + QStringLiteral("/dxgi.dll"), "user's own dxgi");
    // A user file inside reshade-shaders, where the mod puts its own folder, must survive the
    // placing and the removal.
    writeFileBytes(folder + QStringLiteral("/reshade-shaders/user.fx"), "user's shader");
    Windows3DModRepo &mods = startedWithFiles();
    ASSERT_EQ(await(mods.installMod(101)), ModResultEnum::success);
    ASSERT_EQ(mods.installed3DGames().size(), 1);
    // The mod folder is the install path plus the list's "bin" subfolder.
    EXPECT_EQ(Windows3DModRepo::_getModPath(mods.installed3DGames().first()), folder);

    // An empty result means no game failed; the check places the mod loader and writes
    // modVersion.st with version 3.
    EXPECT_TRUE(await(mods._checkGameModFiles(mods.installed3DGames())).isEmpty());
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader");
    EXPECT_EQ(fileBytes(install(QStringLiteral("Foo")) + QStringLiteral("/modVersion.st")), "{version: 3}");

    // The removal puts back both of the user's files, deletes the addon folder and modVersion.st,
    // drops the row, keeps the downloaded archive and turns use3D off for the selected app.
    EXPECT_TRUE(await(mods.deleteMod(101)).isEmpty());
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/dxgi.dll")), "user's own dxgi");
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/reshade-shaders/user.fx")), "user's shader");
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/addon")));
    EXPECT_FALSE(QFileInfo::exists(install(QStringLiteral("Foo")) + QStringLiteral("/modVersion.st")));
    EXPECT_FALSE(storedRow(101));
    EXPECT_TRUE(QFileInfo::exists(modArchivePath(101))) << "the archive stays";
    EXPECT_FALSE(localApps.selectedApps().first()->use3D);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.last().name, QStringLiteral("game_mod_uninstall_complete"));
    EXPECT_EQ(reports.last().value(QStringLiteral("uninstall_result")), QStringLiteral("Success"));
    EXPECT_EQ(reports.last().value(QStringLiteral("mod_version")), QStringLiteral("3"));

    // With the row gone a second removal returns no failures and sends no further report, so the
    // count stays at two.
    EXPECT_TRUE(await(mods.deleteMod(101)).isEmpty()) << "no row: nothing to do";
    EXPECT_EQ(reports.size(), 2);
}

// The launcher moves the game's folder while the mod's files are in it (the application had
// quit in between): the next start finds the mod's own files in the new folder and takes them as
// its own, the user's file from the old folder's stash is kept in the recovery folder, and the
// uninstallation leaves nothing of the mod in the game.
TEST_F(ModRepoFilesTest, AGameMovedWhileItsModFilesWereInKeepsTheUsersFileAndLosesTheMods) {
    // The user's dxgi.dll sits where the mod loader goes, so placing it must stash the user's file
    // first.
    const QString dxgi = listedGameWithTheUsersDxgi();
    Windows3DModRepo &mods = startedWithFiles();
    ASSERT_EQ(await(mods.installMod(101)), ModResultEnum::success);
    ASSERT_TRUE(await(mods.addModFileForGame(101)));
    ASSERT_EQ(fileBytes(dxgi), "MZ mod loader");

    const QString moved = install(QStringLiteral("Moved Foo"));
    // Renaming the folder on disk and then telling the launcher about the new path mimics a move
    // the repository did not see.
    ASSERT_TRUE(QDir().rename(install(QStringLiteral("Foo")), moved));
    installGame(QStringLiteral("2310"), QStringLiteral("Moved Foo"));
    // installed3DGames refreshes after the launcher change, so the test polls until the single
    // game points at the moved folder.
    EXPECT_TRUE(test::eventually([&] {
        return mods.installed3DGames().size() == 1 &&
               mods.installed3DGames().first().second->installPath == moved;
    }));

    EXPECT_TRUE(await(mods.addModFileForGame(101)));
    EXPECT_EQ(fileBytes(moved + QStringLiteral("/bin/dxgi.dll")), "MZ mod loader");
    EXPECT_TRUE(await(mods.deleteModFileForGame(101)));
    EXPECT_TRUE(await(mods.deleteMod(101)).isEmpty());

    // No file at all is left below the moved folder: the user's dxgi.dll is not put back there, it
    // is only kept in the recovery folder.
    EXPECT_EQ(test::filesBelow(moved), (QMap<QString, QByteArray>{})) << "nothing of the mod stays";
    EXPECT_EQ(test::filesBelow(modDownloadDir(101) + QStringLiteral("/recovered")).values(),
              QList<QByteArray>{"user's own dxgi"});
    // The journal file in the mod's download folder is gone once the uninstallation has finished.
    EXPECT_FALSE(QFileInfo::exists(modDownloadDir(101) + QLatin1Char('/') + kModJournalName));
}

// The list names the mod folder "Foo/bin", the disk holds "Foo/Bin" and the user's "DXGI.DLL":
// Windows opens those, so the start places there and the removal puts the user's file back.
TEST_F(ModRepoFilesTest, TheModFolderAndTheUsersFilesMatchInAnyCase) {
    serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310"))));
    installGame(QStringLiteral("2310"), QStringLiteral("Foo"));
    const QString folder = install(QStringLiteral("Foo")) + QStringLiteral("/Bin");
    // Renames the list's "bin" to "Bin" so the folder on disk differs from the list only in case.
    ASSERT_TRUE(QDir().rename(install(QStringLiteral("Foo")) + QStringLiteral("/bin"), folder));
    writeFileBytes(folder + QStringLiteral("/DXGI.DLL"), "user's own dxgi");
    Windows3DModRepo &mods = startedWithFiles();
    ASSERT_EQ(await(mods.installMod(101)), ModResultEnum::success);
    ASSERT_EQ(mods.installed3DGames().size(), 1);

    EXPECT_TRUE(await(mods._checkGameModFiles(mods.installed3DGames())).isEmpty());
    // Read through a lowercase name, which resolves to DXGI.DLL on a case-insensitive file system.
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader");
    // No second folder spelled "bin" was made; the mod went into the existing "Bin".
    EXPECT_FALSE(QFileInfo::exists(install(QStringLiteral("Foo")) + QStringLiteral("/bin")));

    EXPECT_TRUE(await(mods.deleteMod(101)).isEmpty());
    // After removal the folder holds just the user's file, under its own upper-case name.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("DXGI.DLL")});
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/DXGI.DLL")), "user's own dxgi");
}

TEST_F(ModRepoFilesTest, AStartRightAfterTheExitMovesTheFilesInTurn) {
    serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310"))));
    installGame(QStringLiteral("2310"), QStringLiteral("Foo"));
    const QString folder = install(QStringLiteral("Foo")) + QStringLiteral("/bin");
    const QString dxgi = folder + QStringLiteral("/dxgi.dll");
    writeFileBytes(dxgi, "user's own dxgi");
    Windows3DModRepo &mods = startedWithFiles();
    ASSERT_EQ(await(mods.installMod(101)), ModResultEnum::success);

    // Started in 2D while the exit's clean-up still runs.
    ASSERT_TRUE(await(mods.addModFileForGame(101)));
    // Two removals are queued before either is awaited; both report true and the second finds
    // nothing left to remove.
    auto exitRemoval = mods.deleteModFileForGame(101);
    auto startRemoval = mods.deleteModFileForGame(101);
    EXPECT_TRUE(await(std::move(exitRemoval)));
    EXPECT_TRUE(await(std::move(startRemoval)));
    EXPECT_EQ(fileBytes(dxgi), "user's own dxgi");
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/addon")));

    // Started in 3D while the exit's clean-up still runs.
    ASSERT_TRUE(await(mods.addModFileForGame(101)));
    auto removal = mods.deleteModFileForGame(101);
    // A removal then a placing, queued in that order: the placing runs last, so the mod loader is
    // in place afterwards.
    auto placing = mods.addModFileForGame(101);
    EXPECT_TRUE(await(std::move(removal)));
    EXPECT_TRUE(await(std::move(placing)));
    EXPECT_EQ(fileBytes(dxgi), "MZ mod loader");
    // A later removal still finds the stash and puts the user's file back.
    EXPECT_TRUE(await(mods.deleteModFileForGame(101)));
    EXPECT_EQ(fileBytes(dxgi), "user's own dxgi");
}

TEST_F(ModRepoFilesTest, PlacingRemovalAndTheListsCleanUpRunInTheOrderAsked) {
    const QString dxgi = listedGameWithTheUsersDxgi();
    Windows3DModRepo &mods = startedWithFiles();
    ASSERT_EQ(await(mods.installMod(101)), ModResultEnum::success);

    // A late removal after the game's exit, between its first start and a quick second one.
    auto firstStart = mods.addModFileForGame(101);
    // Three tasks created before any await; they run as asked, so the second start wins and leaves
    // the mod loader in place.
    auto lateRemoval = mods.deleteModFileForGame(101);
    auto secondStart = mods.addModFileForGame(101);
    EXPECT_TRUE(await(std::move(firstStart)));
    EXPECT_TRUE(await(std::move(lateRemoval)));
    EXPECT_TRUE(await(std::move(secondStart)));
    EXPECT_EQ(fileBytes(dxgi), "MZ mod loader") << "the second start runs with its mod";

    // The clean-up of a changed list address between a start and the next one.
    auto start = mods.addModFileForGame(101);
    // The list's clean-up removes every mod with a row; the start queued after it returns false
    // because no mod is installed any more.
    auto cleanUp = mods.deleteMods(mods.supportGamesInDb());
    auto nextStart = mods.addModFileForGame(101);
    EXPECT_TRUE(await(std::move(start)));
    EXPECT_TRUE(await(std::move(cleanUp)).isEmpty());
    EXPECT_FALSE(await(std::move(nextStart))) << "the mod is gone by then";
    EXPECT_EQ(fileBytes(dxgi), "user's own dxgi");
    // After the clean-up the addon folder, the mod loader and the row are all gone, and the user's
    // dxgi.dll is back.
    EXPECT_FALSE(QFileInfo::exists(install(QStringLiteral("Foo")) + QStringLiteral("/bin/addon")));
    EXPECT_FALSE(storedRow(101));
}

TEST_F(ModRepoFilesTest, TheUsersConfigurationFileComesBackWhenTheModIsRemoved) {
    const QString config = listedGameWithTheUsersConfig();
    Windows3DModRepo &mods = startedWithFiles();
    ASSERT_EQ(await(mods.installMod(101, true)), ModResultEnum::success);
    EXPECT_EQ(fileBytes(config), "[3D]\nDepth=40\n");

    // A new configuration is served so that reConfigGame has different bytes to copy, Depth 50
    // instead of 40.
    files.serve(QStringLiteral("Engine.ini"), "[3D]\nDepth=50\n");
    EXPECT_TRUE(await(mods.reConfigGame(101, true)));
    EXPECT_EQ(fileBytes(config), "[3D]\nDepth=50\n");
    // The reinstallation leaves the reconfigured file alone rather than copying the served file
    // again.
    ASSERT_EQ(await(mods.reinstallMod(101)), ModResultEnum::success);
    EXPECT_EQ(fileBytes(config), "[3D]\nDepth=50\n") << "a reinstallation keeps the configuration";

    EXPECT_TRUE(await(mods.deleteMod(101)).isEmpty());
    // The removal puts back the user's own Engine.ini that the installation had set aside.
    EXPECT_EQ(fileBytes(config), "user's own settings");

    // Installed again and removed with the list's clean-up: the user's file is kept anew.
    ASSERT_EQ(await(mods.installMod(101, true)), ModResultEnum::success);
    // The second installation copies the Depth 50 file now served, and it sets the user's file
    // aside again.
    EXPECT_EQ(fileBytes(config), "[3D]\nDepth=50\n");
    EXPECT_TRUE(await(mods.deleteMods(mods.supportGamesInDb())).isEmpty());
    EXPECT_EQ(fileBytes(config), "user's own settings");
}

TEST_F(ModRepoFilesTest, AConfigurationFileThatCouldNotGoBackComesBackWithTheNextRemoval) {
    const QString config = listedGameWithTheUsersConfig();
    Windows3DModRepo &mods = startedWithFiles();
    ASSERT_EQ(await(mods.installMod(101, true)), ModResultEnum::success);
    // A folder now stands where the configuration file goes, so putting the user's file back must
    // fail.
    QFile::remove(config);
    QDir().mkpath(config + QStringLiteral("/in-the-way"));

    EXPECT_TRUE(await(mods.deleteMod(101)).isEmpty());
    // The failed configuration restore still counts as no failure: the row goes and the removal
    // reports nothing.
    EXPECT_EQ(storedRow(101), nullptr) << "the mod files went, so does the row";
    EXPECT_FALSE(QFileInfo(config).isFile());

    // Once the blocking folder is gone, the next installation and removal restore the user's
    // settings, so the set-aside file outlived the failed removal.
    QDir(config).removeRecursively();
    ASSERT_EQ(await(mods.installMod(101, true)), ModResultEnum::success);
    EXPECT_EQ(fileBytes(config), "[3D]\nDepth=40\n");
    EXPECT_TRUE(await(mods.deleteMod(101)).isEmpty());
    EXPECT_EQ(fileBytes(config), "user's own settings");
}

// A game's end starts the removal without awaiting it; the repository may go before it ends.
TEST_F(ModRepoFilesTest, OperationsLeftRunningWhenTheRepositoryGoesEndQuietly) {
    const QString dxgi = listedGameWithTheUsersDxgi();
    Windows3DModRepo &mods = startedWithFiles();
    ASSERT_EQ(await(mods.installMod(101)), ModResultEnum::success);
    ASSERT_TRUE(await(mods.addModFileForGame(101)));

    QStringList ends;
    // Awaits the task and records "done" on normal completion or "gone" when the task ends with
    // OwnerGone.
    auto watch = [&ends](QString name, auto task) -> QCoro::Task<> {
        try {
            co_await std::move(task);
            ends << name + QStringLiteral(" done");
        } catch (const OwnerGone &) {
            ends << name + QStringLiteral(" gone");
        }
    };
    // Four operations are started and none is awaited before the repository is destroyed.
    auto removal = watch(QStringLiteral("removal"), mods.deleteModFileForGame(101));
    auto start = watch(QStringLiteral("start"), mods.addModFileForGame(101));
    auto cleanUp = watch(QStringLiteral("clean-up"), mods.deleteMods(mods.supportGamesInDb()));
    // Advances the fixture clock by 16 minutes (960000 milliseconds) before the automatic check
    // starts.
    now += std::chrono::milliseconds(std::chrono::minutes(16)).count();
    auto check = watch(QStringLiteral("check"), mods._autoCheckAndUpdateModsInternal());
    // Destroys the repository while all four tasks are pending.
    repo.reset();

    // Polls until all four watchers have ended; on failure the message lists those that did.
    ASSERT_TRUE(test::eventually([&ends] { return ends.size() == 4; })) << ends.join(", ").toStdString();
    ends.sort();
    // Sorted so the order in which the tasks ended does not matter; each one ends with OwnerGone.
    EXPECT_EQ(ends, (QStringList{"check gone", "clean-up gone", "removal gone", "start gone"}));
    // Even though the removal's task ends as gone, its file work completed and the user's dxgi.dll
    // is back.
    EXPECT_EQ(fileBytes(dxgi), "user's own dxgi") << "the removal's own file work ended";
}

TEST_F(ModRepoFilesTest, AFileThatCannotBeRemovedKeepsTheRow) {
    serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310"))));
    installGame(QStringLiteral("2310"), QStringLiteral("Foo"));
    const QString folder = install(QStringLiteral("Foo")) + QStringLiteral("/bin");
    Windows3DModRepo &mods = startedWithFiles();
    ASSERT_EQ(await(mods.installMod(101)), ModResultEnum::success);
    ASSERT_TRUE(await(mods._checkGameModFiles(mods.installed3DGames())).isEmpty());
    // Keeps the placed mod loader from being deleted while the holder lives.
    const test::UndeletableFile held(folder + QStringLiteral("/dxgi.dll"));

    // One failure is returned; the row, reshade-shaders and addon all stay, and the report says
    // Fail.
    EXPECT_EQ(await(mods.deleteMod(101)).size(), 1);
    EXPECT_TRUE(storedRow(101));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/reshade-shaders")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/addon")));
    EXPECT_EQ(reports.last().value(QStringLiteral("uninstall_result")), QStringLiteral("Fail"));

    const qint64 rowId = storedRow(101)->id;
    // With old files still on disk, the reinstallation and the update both give modDownloadFailed
    // and keep the row with its id.
    EXPECT_EQ(await(mods.reinstallMod(101)), ModResultEnum::modDownloadFailed);
    EXPECT_EQ(await(mods._updateModAndReloadInternal(101)).result, ModResultEnum::modDownloadFailed);
    ASSERT_TRUE(storedRow(101)) << "a new row would lose what the old files' removal needs";
    EXPECT_EQ(storedRow(101)->id, rowId);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/reshade-shaders")));
}

// Steam's value Running of the listed game "Foo", as Wine writes it into user.reg.
void steamRunning(test::TempPrefix &prefix, bool running) {
    // Removes user.reg first so the file holds only this one key, then writes the Running value as
    // dword 00000001 or 00000000.
    QFile::remove(prefix.root() + QStringLiteral("/user.reg"));
    prefix.addUserRegistryKeys(QStringLiteral("[Software\\\\Valve\\\\Steam\\\\Apps\\\\2310] 1700000000\n"
                                              "\"Running\"=dword:0000000%1\n")
                                   .arg(running ? 1 : 0));
}

// A new version of the mod while the game runs: the game keeps the files it started with, and its
// end takes them out and puts the user's file back.
TEST_F(ModRepoFilesTest, AnUpdateWhileTheGameRunsLeavesItsModUntilItEnds) {
    const QString dxgi = listedGameWithTheUsersDxgi();
    Windows3DModRepo &mods = startedWithFiles();
    ASSERT_EQ(await(mods.installMod(101)), ModResultEnum::success);
    ASSERT_TRUE(await(mods.addModFileForGame(101)));
    // From here the game counts as running for Steam's value, so the update must leave its placed
    // files alone.
    steamRunning(prefix, true);

    EXPECT_EQ(await(mods._updateModAndReloadInternal(101)).result, ModResultEnum::success);
    // The update downloads the archive a second time, yet the running game's mod loader stays
    // where it was.
    EXPECT_EQ(files.requests(QStringLiteral("mod.zip")), 2);
    EXPECT_EQ(fileBytes(dxgi), "MZ mod loader") << "the update pulled the mod from the running game";

    steamRunning(prefix, false);
    // Once the game is no longer running, the removal puts the user's file back, deletes the addon
    // folder and clears the journal.
    EXPECT_TRUE(await(mods.deleteModFileForGame(101)));
    EXPECT_EQ(fileBytes(dxgi), "user's own dxgi");
    EXPECT_FALSE(QFileInfo::exists(install(QStringLiteral("Foo")) + QStringLiteral("/bin/addon")));
    EXPECT_FALSE(QFileInfo::exists(modDownloadDir(101) + QLatin1Char('/') + kModJournalName));
}

TEST_F(ModRepoFilesTest, DeleteModsIsAllOrNothingForTheRows) {
    serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310")) + "," +
                                game(102, QStringLiteral("Bar"), QStringLiteral("4420")) + "," +
                                game(103, QStringLiteral("Baz"), QStringLiteral("5530"))));
    installGame(QStringLiteral("2310"), QStringLiteral("Foo"));
    installGame(QStringLiteral("4420"), QStringLiteral("Bar"));
    installGame(QStringLiteral("5530"), QStringLiteral("Baz"));
    Windows3DModRepo &mods = startedWithFiles();
    for (qint64 gameId : {101, 102, 103}) {
        ASSERT_EQ(await(mods.installMod(gameId)), ModResultEnum::success);
    }
    ASSERT_TRUE(await(mods._checkGameModFiles(mods.installed3DGames())).isEmpty());
    const QString blocked = install(QStringLiteral("Bar")) + QStringLiteral("/bin/dxgi.dll");
    // Only Bar's placed dxgi.dll is held, so only Bar's removal can fail.
    const test::UndeletableFile held(blocked);

    // One failure, yet all three rows stay, while Foo's and Baz's files are removed all the same.
    EXPECT_EQ(await(mods.deleteMods(mods.supportGamesInDb())).size(), 1);
    EXPECT_EQ(await(database.database().steloGameDaos().readAll()).size(), 3);
    EXPECT_FALSE(QFileInfo::exists(install(QStringLiteral("Foo")) + QStringLiteral("/bin/dxgi.dll")));
    EXPECT_FALSE(QFileInfo::exists(install(QStringLiteral("Baz")) + QStringLiteral("/bin/addon")));
}

TEST_F(ModRepoFilesTest, UpdateResults) {
    serveList(test::currentList(
        game(101, QStringLiteral("Foo"), QStringLiteral("2310")) + "," +
        game(102, QStringLiteral("Bar"), QStringLiteral("4420"), QStringLiteral("gone.zip"))));
    storeRow(game(101, QStringLiteral("Foo"), QStringLiteral("2310")));
    storeRow(game(102, QStringLiteral("Bar"), QStringLiteral("4420")));
    Windows3DModRepo &mods = startedWithFiles();

    EXPECT_EQ(await(mods._updateModAndReloadInternal(101)).result, ModResultEnum::success);
    // A successful update fetches the archive once.
    EXPECT_EQ(files.requests(QStringLiteral("mod.zip")), 1);
    const ModUpdateResult failed = await(mods._updateModAndReloadInternal(102));
    EXPECT_EQ(failed.result, ModResultEnum::modDownloadFailed);
    // The failed game is reported back in failedBeans under its id, 102.
    ASSERT_EQ(failed.failedBeans.size(), 1);
    EXPECT_EQ(failed.failedBeans.first().id, 102);
    // An id with no row and no list entry gives jsonLoadFailed, not success.
    EXPECT_EQ(await(mods._updateModAndReloadInternal(777)).result, ModResultEnum::jsonLoadFailed)
        << "nothing to update is no success";
    // A list that is not JSON makes even a listed game fail with jsonLoadFailed and no failed
    // beans.
    serveList("not json");
    const ModUpdateResult unloaded = await(mods._updateModAndReloadInternal(101));
    EXPECT_EQ(unloaded.result, ModResultEnum::jsonLoadFailed);
    EXPECT_TRUE(unloaded.failedBeans.isEmpty());
    EXPECT_TRUE(noProgress());
}

TEST_F(ModRepoFilesTest, ReconfigureNeedsAnInstalledListedGame) {
    serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310"))));
    installGame(QStringLiteral("2310"), QStringLiteral("Foo"));
    Windows3DModRepo &mods = startedWithFiles();
    // No row yet, so reconfiguration returns false.
    EXPECT_FALSE(await(mods.reConfigGame(101, false))) << "not installed yet";
    ASSERT_EQ(await(mods.installMod(101, true)), ModResultEnum::success);
    // Installed without the game's Documents folder, the configuration state is 2.
    EXPECT_EQ(storedRow(101)->configStateCode, 2) << "the Documents folder of the game is missing";

    QDir().mkpath(prefix.documents() + QStringLiteral("/Foo"));
    // With the folder present, reconfiguration sets the state to 0 and records configuration
    // version 2.
    EXPECT_TRUE(await(mods.reConfigGame(101, true)));
    EXPECT_EQ(storedRow(101)->configStateCode, 0);
    EXPECT_EQ(storedRow(101)->configVersion, 2);
    EXPECT_TRUE(noProgress());
}

} // namespace
} // namespace stelo
