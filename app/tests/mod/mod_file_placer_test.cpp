/*
 * Tests the placing of mod archive files into game install folders, the version file written
 * beside them, their removal, and the clean-up at application start. Each test builds game pairs
 * under a temporary prefix's drive C and writes the typical mod archive into each game id's
 * download folder. It then awaits the asynchronous calls and checks the bytes on disk and the
 * day's log lines.
 */
#include "manager/mod/mod_file_placer.h"
#include "manager/mod/mod_paths.h"
#include "mod/zip_fixture.h"
#include "support/await.h"
#include "support/file_bytes.h"
#include "support/qt_printers.h"
#include "support/temp_log_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace stelo {
namespace {

class ModFilePlacerTest : public ::testing::Test {
protected:
    // Builds a pair whose install folder is <drive C>/Games/<name>, with an empty bin folder
    // created. The row's modVersion of 4 does not appear in the expected version files, which
    // carry the values from the version callback instead.
    GamePair pair(qint64 gameId, const QString &name, const std::optional<QString> &relative) {
        SteloGameDao row(gameId, name, 1, 0, 0);
        row.modRelativePath = relative;
        row.modVersion = 4;
        LocalApp app(name, name, QString());
        app.installPath = m_logs.prefix().driveC() + QStringLiteral("/Games/") + name;
        QDir().mkpath(*app.installPath + QStringLiteral("/bin"));
        return {row, app};
    }
    // ASSERT_TRUE in a void helper ends only this helper on failure, not the calling test.
    static void archive(qint64 gameId) {
        QDir().mkpath(modDownloadDir(gameId));
        ASSERT_TRUE(test::writeZip(modArchivePath(gameId), test::typicalModEntries()));
    }
    static QStringList names(const QList<GamePair> &pairs) {
        QStringList list;
        for (const GamePair &each : pairs) {
            list << each.first.gameName;
        }
        return list;
    }

    test::TempLogFolder m_logs;
};

TEST_F(ModFilePlacerTest, PlacesGroupsOnWorkersAndWritesTheVersionFile) {
    archive(1);
    archive(2);
    // The first segment of the relative path stands for the install folder itself: "Foo/bin" puts
    // files in <install>/bin, and "Bar" puts them in <install>.
    const GamePair foo = pair(1, QStringLiteral("Foo"), QStringLiteral("Foo/bin"));
    const GamePair bar = pair(2, QStringLiteral("Bar"), QStringLiteral("Bar"));
    // This relative path climbs above drive C. The test expects it to fail, and expects no file to
    // be written outside the install folder (see the dxgi.dll check at the drive C root).
    const GamePair climbing = pair(2, QStringLiteral("Climb"), QStringLiteral("Climb/../../.."));
    // The row still names "Moved", but the install path points at a Gone folder that was never
    // created, so this pair is expected to fail.
    const GamePair moved = [&] {
        GamePair each = pair(1, QStringLiteral("Moved"), QStringLiteral("Moved/bin"));
        each.second.installPath = m_logs.prefix().driveC() + QStringLiteral("/Games/Gone");
        return each;
    }();

    // The callback gives version 3 to game id 1 and 0 to every other id. That is why Foo's version
    // file reads 3 and Bar's reads 0.
    const QList<GamePair> failed = test::await(checkGameModFiles(
        {foo, bar, climbing, moved}, [](qint64 gameId) { return gameId == 1 ? qint64(3) : qint64(0); },
        LaunchTime{1700000000000}));

    // The failed list comes back as Moved, then Climb, which is not the order the pairs were
    // passed in.
    EXPECT_EQ(names(failed), (QStringList{QStringLiteral("Moved"), QStringLiteral("Climb")}));
    EXPECT_EQ(test::fileBytes(*foo.second.installPath + QStringLiteral("/bin/dxgi.dll")), "MZ mod loader");
    EXPECT_EQ(test::fileBytes(*foo.second.installPath + QStringLiteral("/modVersion.st")), "{version: 3}");
    EXPECT_EQ(test::fileBytes(*bar.second.installPath + QStringLiteral("/addon/x.addon")), "addon bytes");
    EXPECT_EQ(test::fileBytes(*bar.second.installPath + QStringLiteral("/modVersion.st")), "{version: 0}");
    EXPECT_FALSE(QFileInfo::exists(*climbing.second.installPath + QStringLiteral("/modVersion.st")));
    EXPECT_FALSE(QFileInfo::exists(m_logs.prefix().driveC() + QStringLiteral("/dxgi.dll")));

    const QStringList copyLines = m_logs.todayLines(QStringLiteral("modCopy"));
    EXPECT_TRUE(std::any_of(copyLines.begin(), copyLines.end(), [](const QString &line) {
        return line.contains(QStringLiteral("_extractModFilesIsolate modId: 2, all success"));
    })) << copyLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(m_logs.todayLines(QStringLiteral("modTag")).isEmpty());

    // Removal reports true for Climb as well, even though nothing was placed for it.
    const QList<bool> removed = test::await(removeModFilesOfPairs({foo, bar, climbing}));
    EXPECT_EQ(removed, (QList<bool>{true, true, true}));
    EXPECT_FALSE(QFileInfo::exists(*foo.second.installPath + QStringLiteral("/bin/dxgi.dll")));
    EXPECT_FALSE(QFileInfo::exists(*bar.second.installPath + QStringLiteral("/reshade-shaders")));
    EXPECT_FALSE(QFileInfo::exists(*foo.second.installPath + QStringLiteral("/modVersion.st")));
}

TEST_F(ModFilePlacerTest, StartUpCleanupFindsTheOwnDataFolder) {
    archive(5);
    GamePair game = pair(5, QStringLiteral("Crashed"), QStringLiteral("Crashed"));
    game.second.exeBaseName = QStringLiteral("Crashed.exe");
    // The prefix gets an empty proc folder, together with the game's exe name, so the clean-up
    // finds no running process for this game.
    QDir().mkpath(m_logs.prefix().sysroot() + QStringLiteral("/proc"));
    QFile own(*game.second.installPath + QStringLiteral("/dxgi.dll"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("user's own");
    own.close();
    const qint64 placedAt = 1700000000000;
    ASSERT_TRUE(test::await(checkGameModFiles(
                                {game}, [](qint64) { return qint64(1); }, LaunchTime{placedAt}))
                    .isEmpty());
    ASSERT_EQ(test::fileBytes(*game.second.installPath + QStringLiteral("/dxgi.dll")), "MZ mod loader");

    // Long after the launch: the game that does not run has its files taken out.
    EXPECT_EQ(test::await(cleanupStaleModFiles(LaunchTime{placedAt + 3600000})).cleaned, 1);
    // Removing the mod's dxgi.dll puts the user's own file back under its name.
    EXPECT_EQ(test::fileBytes(*game.second.installPath + QStringLiteral("/dxgi.dll")), "user's own");
}

} // namespace
} // namespace stelo
