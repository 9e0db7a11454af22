// Placing, removal and the start-up clean-up while another process works on the same folders: a
// second instance of the application, and a process killed at any moment of its file work. The
// other process is this test program, running one disabled test alone.

#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_placement.h"
#include "manager/mod/mod_settle.h"
#include "manager/mod/safe_file_ops.h"
#include "mod/mod_placement_fixture.h"
#include "mod/zip_fixture.h"
#include "support/child_test.h"
#include "support/eventually.h"
#include "support/file_bytes.h"
#include "support/owned_process.h"
#include "support/temp_prefix.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

namespace stelo {
namespace {

// Where the child finds the folders of its parent.
constexpr char kOwnDataVariable[] = "STELO_TEST_MOD_OWN_DATA";
constexpr char kInstallVariable[] = "STELO_TEST_MOD_INSTALL";

// The start-up clean-up, every game ended.
StalePlacementCleanup cleanUpAtStart(const QString &ownData) {
    return cleanupStalePlacements(ownData, [](const PlacedFolder &) { return GameRunState::notRunning; });
}

using ModPlacementProcessTest = test::ModPlacementFixture;

// The second instance starts while this one's placement stands between two moves of the user's
// files: its start-up clean-up leaves the record to the instance writing it, and every byte of the
// user's comes back at the game's end.
TEST_F(ModPlacementProcessTest, ASecondInstancesCleanUpLeavesAPlacementUnderWay) {
    test::writeFileBytes(at(QStringLiteral("dxgi.dll")), "user's own dxgi");
    test::writeFileBytes(at(QStringLiteral("reshade-shaders/user.fx")), "user's shader");
    test::ScopedEnv env;
    env.set(kOwnDataVariable, QFileInfo(m_download).absolutePath().toUtf8());
    int seams = 0;
    setMoveStepHook([&seams](MoveStep step) {
        if (step == MoveStep::removed && seams++ == 0) {
            test::expectChildTestPasses(
                QStringLiteral("ModPlacementSecondInstance.DISABLED_CleansUpAtStart"));
        }
    });
    const QStringList failed = placeModFiles(job());
    setMoveStepHook({});

    ASSERT_TRUE(failed.isEmpty());
    EXPECT_GT(seams, 0);
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");
    EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install));
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi");
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("reshade-shaders/user.fx"))), "user's shader");
    EXPECT_TRUE(journalGone());
}

TEST(ModPlacementSecondInstance, DISABLED_CleansUpAtStart) {
    const QString ownData = qEnvironmentVariable(kOwnDataVariable);
    ASSERT_FALSE(ownData.isEmpty());
    const StalePlacementCleanup cleanup = cleanUpAtStart(ownData);
    EXPECT_EQ(cleanup.cleaned, 0);
    EXPECT_EQ(cleanup.left.size(), 1);
}

// A process placing and removing the mod in a loop is killed at a moment chosen at random, again
// and again; after each kill the start-up clean-up puts every byte of the user's back, and nothing
// the user never changed lands in the recovery folder. The download folder lies on another file
// system where one can be had, so that the user's files are copied there and back.
TEST_F(ModPlacementProcessTest, AProcessKilledAtAnyMomentLosesNoUserByte) {
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/stelo-kill-XXXXXX"));
    const QString ownData = otherDisk.isValid() && onOtherDisk(otherDisk.path())
                                ? otherDisk.path()
                                : QFileInfo(m_download).absolutePath();
    const ModPlacementJob killed = jobIn(ownData, test::typicalModEntries());
    QMap<QString, QByteArray> userFiles{{QStringLiteral("dxgi.dll"), "user's own dxgi"}};
    for (int index = 0; index < 40; ++index) {
        userFiles.insert(QStringLiteral("reshade-shaders/Shaders/user%1.fx").arg(index),
                         QByteArray(32 * 1024, static_cast<char>('a' + index % 26)));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kOwnDataVariable), ownData);
    environment.insert(QString::fromLatin1(kInstallVariable), m_install);
    // A killed child leaves its temporary folders: they go with this test's.
    const QString childTemp = m_dir.path() + QStringLiteral("/child-tmp");
    QDir().mkpath(childTemp);
    environment.insert(QStringLiteral("TMPDIR"), childTemp);
    std::mt19937 random(55);
    std::uniform_int_distribution<int> killAfterUs(0, 60000);

    for (int round = 0; round < 25; ++round) {
        const std::string where = "round " + std::to_string(round);
        QDir(m_folder).removeRecursively();
        for (auto file = userFiles.cbegin(); file != userFiles.cend(); ++file) {
            test::writeFileBytes(at(file.key()), file.value());
        }
        test::OwnedProcess child;
        child.setProcessEnvironment(environment);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
             QStringLiteral("--gtest_filter=ModPlacementKilled.DISABLED_PlacesAndRemovesUntilKilled")});
        ASSERT_TRUE(test::eventually(
            [&child] {
                return child.state() == QProcess::NotRunning || child.peek(1 << 20).contains("placing");
            },
            test::kFramesWaitMs))
            << where;
        ASSERT_EQ(child.state(), QProcess::Running) << where << child.readAll().toStdString();
        // The moment of the kill, not a wait for anything: any moment must do.
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(test::kFramesWaitMs)) << where;

        cleanUpAtStart(ownData);
        for (auto file = userFiles.cbegin(); file != userFiles.cend(); ++file) {
            EXPECT_EQ(test::fileBytes(at(file.key())), file.value())
                << where << ", " << file.key().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("addon")))) << where;
        EXPECT_FALSE(QFileInfo::exists(killed.downloadDir + QLatin1Char('/') + kModRecoveryName)) << where;
        EXPECT_FALSE(QFileInfo::exists(killed.downloadDir + QLatin1Char('/') + kModJournalName)) << where;
    }
}

TEST(ModPlacementKilled, DISABLED_PlacesAndRemovesUntilKilled) {
    const QString ownData = qEnvironmentVariable(kOwnDataVariable);
    const QString install = qEnvironmentVariable(kInstallVariable);
    ASSERT_FALSE(ownData.isEmpty() || install.isEmpty());
    const QString download = ownData + QStringLiteral("/mod_7");
    const QString folder = install + QStringLiteral("/bin");
    const ModPlacementJob job{QStringLiteral("7"),
                              download + QStringLiteral("/mod"),
                              download,
                              {{folder, install, QStringLiteral("Foo.exe")}}};
    // Bounded, so that a run of every disabled test ends.
    for (int round = 0; round < 1000; ++round) {
        std::cout << "placing" << std::endl;
        ASSERT_TRUE(placeModFiles(job).isEmpty());
        ASSERT_TRUE(removePlacedModFiles(download, folder, install));
    }
}

} // namespace
} // namespace stelo
