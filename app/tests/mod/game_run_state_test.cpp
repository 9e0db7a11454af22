// Whether a placed game still runs, read as the start-up reads it: a Steam game from the
// launcher's value in a real temporary prefix's user.reg, any other game from its program name
// among the processes of a sysroot's /proc that run in the same prefix, and any game from a real
// process of any prefix that works in its folder.

#include "manager/mod/mod_launch_window.h"
#include "manager/mod/mod_placement.h"
#include "mod/zip_fixture.h"
#include "support/file_bytes.h"
#include "support/sleeping_process.h"
#include "support/temp_prefix.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <functional>

namespace stelo {
namespace {

class GameRunStateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(prefix.sysroot() + QStringLiteral("/proc"))); }

    // Replaces user.reg with the Steam value Running of appId ("" writes no key).
    void steamValue(const QString &appId, const QString &value) const {
        QFile::remove(prefix.root() + QStringLiteral("/user.reg"));
        prefix.addUserRegistryKeys(value.isEmpty()
                                       ? QString()
                                       : QStringLiteral("[Software\\\\Valve\\\\Steam\\\\Apps\\\\%1] "
                                                        "1700000000\n\"Running\"=%2\n")
                                             .arg(appId, value));
    }
    // A process of the sysroot: its command line and, unless nothing, its environment.
    void process(int pid, const QByteArray &program, const std::optional<QByteArray> &environment) const {
        const QString folder = prefix.sysroot() + QStringLiteral("/proc/%1").arg(pid);
        test::writeFileAt(folder + QStringLiteral("/cmdline"), program + QByteArray("\0-silent\0", 9));
        if (environment) {
            test::writeFileAt(folder + QStringLiteral("/environ"), *environment);
        }
    }
    QByteArray ownPrefix() const { return prefix.root().toUtf8(); }

    test::TempPrefix prefix;
};

// /proc/<pid>/environ: each entry ends with a NUL.
QByteArray environment(const QList<QByteArray> &entries) {
    QByteArray bytes;
    for (const QByteArray &entry : entries) {
        bytes += entry + '\0';
    }
    return bytes;
}

// The opens of watched folders, and of the files in them, as the kernel reports them: how often
// a check lists the processes and reads each one's files.
class OpenWatch {
public:
    OpenWatch()
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;
    ~OpenWatch() { ::close(m_fd); }

    void watch(const QString &folder) {
        const int watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
        ASSERT_GE(watch, 0) << folder.toStdString();
        m_folders.insert(watch, folder);
    }
    // The opens since the last call, by path: a watched folder's own, or folder/name.
    QMap<QString, int> opens() {
        QMap<QString, int> counts;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t size; (size = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                const QString folder = m_folders.value(event->wd);
                ++counts[event->len == 0 ? folder
                                         : folder + QLatin1Char('/') + QString::fromUtf8(event->name)];
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return counts;
    }

private:
    int m_fd;
    QMap<int, QString> m_folders;
};

PlacedFolder steamRecord(const QString &appId) {
    PlacedFolder record;
    record.state = PlacedFolder::State::placed;
    record.game = {101, 3, appId};
    return record;
}

// A Steam game whose mod folder and install path are in the prefix's drive C:, as placed there.
PlacedFolder steamRecordIn(const test::TempPrefix &prefix, const QString &appId) {
    PlacedFolder record = steamRecord(appId);
    record.installPath = prefix.driveC() + QStringLiteral("/Games/Foo");
    record.folder = record.installPath + QStringLiteral("/bin");
    EXPECT_TRUE(QDir().mkpath(record.folder));
    return record;
}

PlacedFolder programRecord(const QString &exeName) {
    PlacedFolder record;
    record.state = PlacedFolder::State::placed;
    record.exeName = exeName;
    record.game = {102, 4, QStringLiteral("harbor")};
    return record;
}

TEST_F(GameRunStateTest, ASteamGameByItsRegistryValueAnyOtherByItsProgramInThisPrefix) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        PlacedFolder record;
        GameRunState expected;
    };
    const QByteArray inPrefix = environment({"HOME=/home/player", "WINEPREFIX=" + ownPrefix()});
    const Case cases[] = {
        {"Steam says it runs", [&] { steamValue(QStringLiteral("570"), QStringLiteral("dword:00000001")); },
         steamRecord(QStringLiteral("570")), GameRunState::running},
        {"Steam says it ended", [&] { steamValue(QStringLiteral("570"), QStringLiteral("dword:00000000")); },
         steamRecord(QStringLiteral("570")), GameRunState::notRunning},
        {"another Steam game runs",
         [&] { steamValue(QStringLiteral("730"), QStringLiteral("dword:00000001")); },
         steamRecord(QStringLiteral("570")), GameRunState::notRunning},
        {"Steam's value is not a number", [&] { steamValue(QStringLiteral("570"), QStringLiteral("\"1\"")); },
         steamRecord(QStringLiteral("570")), GameRunState::unknown},
        {"the program runs in this prefix",
         [&] { process(40, "C:\\Games\\Harbor\\bin\\Harbor.exe", inPrefix); },
         programRecord(QStringLiteral("harbor.exe")), GameRunState::running},
        {"the program runs in this prefix, named with a slash at its end",
         [&] { process(41, "/opt/Harbor.exe", environment({"WINEPREFIX=" + ownPrefix() + "/"})); },
         programRecord(QStringLiteral("Harbor")), GameRunState::running},
        {"the program runs in another prefix",
         [&] { process(42, "C:\\Games\\Harbor\\bin\\Harbor.exe", environment({"WINEPREFIX=/srv/other"})); },
         programRecord(QStringLiteral("Harbor.exe")), GameRunState::notRunning},
        {"the program runs in Wine's default prefix of another user",
         [&] { process(43, "Harbor.exe", environment({"HOME=/home/other"})); },
         programRecord(QStringLiteral("Harbor.exe")), GameRunState::notRunning},
        {"the program's environment cannot be read", [&] { process(44, "Harbor.exe", std::nullopt); },
         programRecord(QStringLiteral("Harbor.exe")), GameRunState::running},
        {"another program runs", [&] { process(45, "Other.exe", inPrefix); },
         programRecord(QStringLiteral("Harbor.exe")), GameRunState::notRunning},
        {"a record that names neither", [] {}, PlacedFolder{}, GameRunState::unknown},
        {"a Steam game just started, before Wine wrote Steam's value",
         [&] { process(46, "C:\\Games\\Foo\\bin\\Foo.exe", inPrefix); },
         steamRecordIn(prefix, QStringLiteral("570")), GameRunState::running},
        {"a Steam game started again, Steam's value still from its last end",
         [&] {
             steamValue(QStringLiteral("570"), QStringLiteral("dword:00000000"));
             process(47, "c:\\games\\foo\\FOO.EXE", inPrefix);
         },
         steamRecordIn(prefix, QStringLiteral("570")), GameRunState::running},
        {"a Steam game's program named by its host path",
         [&] { process(48, prefix.driveC().toUtf8() + "/Games/Foo/bin/Foo.exe", inPrefix); },
         steamRecordIn(prefix, QStringLiteral("570")), GameRunState::running},
        {"a program of the same name outside the game's folders",
         [&] { process(49, "C:\\Games\\Other\\Foo.exe", inPrefix); },
         steamRecordIn(prefix, QStringLiteral("570")), GameRunState::notRunning},
        {"a program at the game's Windows path in another prefix, whose drive C: is elsewhere",
         [&] { process(50, "C:\\Games\\Foo\\bin\\Foo.exe", environment({"WINEPREFIX=/srv/other"})); },
         steamRecordIn(prefix, QStringLiteral("570")), GameRunState::notRunning},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(prefix.sysroot() + QStringLiteral("/proc")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(prefix.sysroot() + QStringLiteral("/proc")));
        steamValue(QString(), QString());
        c.arrange();
        EXPECT_EQ(placedGameRunState(c.record), c.expected);
    }
}

TEST_F(GameRunStateTest, WithoutAProcessListAProgramMayRun) {
    QDir(prefix.sysroot() + QStringLiteral("/proc")).removeRecursively();
    EXPECT_EQ(programRunState(QStringLiteral("Harbor.exe")), GameRunState::unknown);
}

TEST_F(GameRunStateTest, StartUpLeavesARunningSteamGamesFilesAndCleansThemOnceItEnded) {
    const QString install = prefix.driveC() + QStringLiteral("/Games/Foo");
    const QString folder = install + QStringLiteral("/bin");
    const QString ownData = prefix.root() + QStringLiteral("/own");
    const QString download = ownData + QStringLiteral("/mod_101");
    test::writeFileBytes(folder + QStringLiteral("/dxgi.dll"), "user's own dxgi");
    QDir().mkpath(download);
    ASSERT_TRUE(test::writeZip(download + QStringLiteral("/mod"), test::typicalModEntries()));
    PlacementTarget target{folder, install, QString()};
    target.launcher = 3;
    target.launcherGameId = QStringLiteral("570");
    ASSERT_TRUE(placeModFiles({QStringLiteral("101"), download + QStringLiteral("/mod"), download, {target}})
                    .isEmpty());
    steamValue(QStringLiteral("570"), QStringLiteral("dword:00000001"));

    const StalePlacementCleanup running = cleanupStalePlacements(ownData, &placedGameRunState);
    EXPECT_EQ(running.cleaned, 0);
    ASSERT_EQ(running.left.size(), 1);
    EXPECT_EQ(running.left.first().game, (PlacedGame{101, 3, QStringLiteral("570")}));
    EXPECT_EQ(running.left.first().folder, folder);
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader");

    steamValue(QStringLiteral("570"), QStringLiteral("dword:00000000"));
    const StalePlacementCleanup ended = cleanupStalePlacements(ownData, &placedGameRunState);
    EXPECT_EQ(ended.cleaned, 1);
    EXPECT_TRUE(ended.left.isEmpty());
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "user's own dxgi");
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/addon")));
}

// A start-up clean-up of several records, and the check again of those left, list the processes
// once for the records they leave and once right before each record they settle (a settle takes
// seconds, and what runs after it is seen anew), read each process's files once per look, and
// read no environment of a native program.
TEST_F(GameRunStateTest, OneLookAtTheProcessesServesEveryRecordOfACheck) {
    const QByteArray inPrefix = environment({"HOME=/home/player", "WINEPREFIX=" + ownPrefix()});
    process(40, "C:\\Games\\Other\\Other.exe", inPrefix);
    process(41, "/usr/bin/bash", inPrefix);
    process(42, "Harbor.exe", environment({"WINEPREFIX=/srv/other"}));
    const QString ownData = prefix.root() + QStringLiteral("/own");
    const qint64 placedAtMs = 1700000000000;
    const int games = 4;
    for (int index = 0; index < games; ++index) {
        const QString install = prefix.driveC() + QStringLiteral("/Games/Game%1").arg(index);
        const QString folder = install + QStringLiteral("/bin");
        const QString download = ownData + QStringLiteral("/mod_%1").arg(101 + index);
        test::writeFileBytes(folder + QStringLiteral("/dxgi.dll"), "user's own dxgi");
        ASSERT_TRUE(QDir().mkpath(download));
        ASSERT_TRUE(test::writeZip(download + QStringLiteral("/mod"), test::typicalModEntries()));
        PlacementTarget target{folder, install, QStringLiteral("Harbor.exe")};
        target.launcher = 3;
        target.launcherGameId = QString::number(570 + index);
        ASSERT_TRUE(placeModFiles({QString::number(101 + index),
                                   download + QStringLiteral("/mod"),
                                   download,
                                   {target},
                                   placedAtMs})
                        .isEmpty());
    }
    // The first game runs; its launcher's program is asked for too, the launch being young.
    steamValue(QStringLiteral("570"), QStringLiteral("dword:00000001"));
    const QString proc = prefix.sysroot() + QStringLiteral("/proc");
    OpenWatch watch;
    for (const QString &folder :
         {proc, proc + QStringLiteral("/40"), proc + QStringLiteral("/41"), proc + QStringLiteral("/42")}) {
        watch.watch(folder);
    }
    const auto expectLooks = [&](const QMap<QString, int> &opens, int looks) {
        EXPECT_EQ(opens.value(proc), looks) << "passes over the processes";
        for (const char *pid : {"40", "41", "42"}) {
            EXPECT_EQ(opens.value(proc + QStringLiteral("/%1/cmdline").arg(pid)), looks) << "process " << pid;
        }
        EXPECT_EQ(opens.value(proc + QStringLiteral("/40/environ")), looks);
        EXPECT_EQ(opens.value(proc + QStringLiteral("/41/environ")), 0) << "a native program's environment";
        EXPECT_EQ(opens.value(proc + QStringLiteral("/42/environ")), looks);
    };

    const StalePlacementCleanup cleaned =
        cleanupAtStartUp(ownData, LaunchTime{placedAtMs + 2 * launchTimeLimit().count()});
    EXPECT_EQ(cleaned.cleaned, games - 1);
    ASSERT_EQ(cleaned.left.size(), 1);
    // One look for the running game's record and the first one settled, one before each other.
    expectLooks(watch.opens(), games - 1);

    LeftPlacementCheck check{{}, LaunchTime{placedAtMs + 3 * launchTimeLimit().count()}};
    for (const PlacedFolder &record : cleaned.left) {
        check.records.append({ownData + QStringLiteral("/mod_101"), record.folder, record.placedAtMs, true});
    }
    steamValue(QStringLiteral("570"), QStringLiteral("dword:00000000"));
    const StalePlacementCleanup checked = recheckLeftPlacements(check);
    EXPECT_EQ(checked.cleaned, 1);
    EXPECT_TRUE(checked.left.isEmpty());
    expectLooks(watch.opens(), 1);
    for (int index = 0; index < games; ++index) {
        EXPECT_EQ(test::filesBelow(prefix.driveC() + QStringLiteral("/Games/Game%1").arg(index)),
                  (QMap<QString, QByteArray>{{QStringLiteral("bin/dxgi.dll"), "user's own dxgi"}}));
    }
}

// Wine links every prefix's Documents to the user's own, so an instance in another prefix shares
// our mod journals: its game, placed and running there, keeps its mod through our start-up, and
// once it has ended our start-up puts every byte of the user's back.
TEST_F(GameRunStateTest, AGameRunningUnderAnotherPrefixKeepsItsModUntilItEnds) {
    prefix.env().unset("STELO_SYSROOT");
    QTemporaryDir otherPrefix;
    const QString install = otherPrefix.path() + QStringLiteral("/drive_c/Games/Foo");
    const QString folder = install + QStringLiteral("/bin");
    const QString elsewhere = otherPrefix.path() + QStringLiteral("/drive_c/users");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString ownData = prefix.documents() + QStringLiteral("/Stelo");
    const QString download = ownData + QStringLiteral("/mod_102");
    ASSERT_TRUE(QDir().mkpath(download));
    ASSERT_TRUE(test::writeZip(download + QStringLiteral("/mod"), test::typicalModEntries()));

    const struct {
        const char *name;
        QString argv0;
        QString workingDir;
        QString heldFile;
    } cases[] = {
        {"its program, a Windows path through its own prefix's drive C:",
         QStringLiteral("C:\\Games\\Foo\\bin\\Foo.exe"), elsewhere, QString()},
        {"its working folder", QStringLiteral("Game.exe"), folder, QString()},
        {"a file it holds", QStringLiteral("Game.exe"), elsewhere, folder + QStringLiteral("/user.ini")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFileBytes(folder + QStringLiteral("/dxgi.dll"), "user's own dxgi");
        test::writeFileBytes(folder + QStringLiteral("/user.ini"), "user's settings");
        // A program name no other test's game has: only the places this test's process shows
        // count, not a game of that name of a test running beside it.
        PlacementTarget target{folder, install, QStringLiteral("PrefixTwin.exe")};
        target.launcher = 4;
        target.launcherGameId = QStringLiteral("harbor");
        ASSERT_TRUE(
            placeModFiles({QStringLiteral("102"), download + QStringLiteral("/mod"), download, {target}})
                .isEmpty());
        ASSERT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader");
        {
            const test::SleepingProcess game({c.workingDir, c.argv0, otherPrefix.path(), c.heldFile});

            const StalePlacementCleanup running = cleanupStalePlacements(ownData, &placedGameRunState);
            EXPECT_EQ(running.cleaned, 0);
            EXPECT_EQ(running.left.size(), 1);
            EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader");
        }

        const StalePlacementCleanup ended = cleanupStalePlacements(ownData, &placedGameRunState);
        EXPECT_EQ(ended.cleaned, 1);
        EXPECT_TRUE(ended.left.isEmpty());
        EXPECT_EQ(test::filesBelow(install),
                  (QMap<QString, QByteArray>{{QStringLiteral("bin/dxgi.dll"), "user's own dxgi"},
                                             {QStringLiteral("bin/user.ini"), "user's settings"}}));
        EXPECT_TRUE(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }
}

} // namespace
} // namespace stelo
