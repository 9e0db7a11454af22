/*
 * Tests the Windows path helpers on a Linux host: drive-letter path checks, and the known folders
 * (user profile, Documents, AppData, ProgramData) mapped into the test prefix's drive C. Folder
 * lookups must keep working while other threads add environment variables. Data sub-folders are
 * only created on request, and a failure to create one is logged with its path.
 */
#include "flavors/f.h"
#include "support/temp_log_folder.h"
#include "support/temp_prefix.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_utils.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace stelo {
namespace {

TEST(WindowsUtilsTest, DriveLetterPaths) {
    // A path counts as a drive path only with a letter, a colon and then a slash or backslash:
    // "C:", "c:x" and "1:\x" all fail.
    const QList<std::pair<QString, bool>> cases{
        {"", false},        {"C:", false},  {"1:\\x", false}, {"\\\\server\\share", false},
        {"d:/games", true}, {"Z:\\", true}, {"c:x", false},   {"games/x", false},
    };
    for (const auto &[path, valid] : cases) {
        EXPECT_EQ(WindowsUtils::isValidWindowsDriver(path), valid) << path.toStdString();
    }
}

TEST(WindowsFoldersTest, KnownFoldersAreHostPathsInsideThePrefix) {
    test::TempPrefix prefix;
    // Without a profile variable the folders are still the prefix user's, never empty or relative.
    EXPECT_EQ(WindowsAPI::getCurrentUserPath(), prefix.userProfile());
    EXPECT_EQ(WindowsAPI::getDocumentsPath(), prefix.documents());
    // The data folder is the prefix's Documents, then the product's sub-path, then the name.
    EXPECT_EQ(WindowsUtils::getOwnDataDir("ota"), prefix.documents() + "/" + F::windowsDocSubPath() + "/ota");
    // An empty name still gives a trailing slash after the sub-path.
    EXPECT_EQ(WindowsUtils::getOwnDataDir(""), prefix.documents() + "/" + F::windowsDocSubPath() + "/");
    EXPECT_EQ(WindowsAPI::getAppDataRoamingPath(), prefix.userProfile() + "/AppData/Roaming");
    EXPECT_EQ(WindowsAPI::getAppDataLocalLowPath(), prefix.userProfile() + "/AppData/LocalLow");
    EXPECT_EQ(WindowsAPI::getProgramDataPath(), prefix.driveC() + "/ProgramData");
    EXPECT_EQ(WindowsUtils::getApplicationSupportDir(), prefix.userProfile() + "/AppData/Roaming/" +
                                                            F::windowsRoamingBrandSubPath() + "/" +
                                                            F::windowsRoamingProductSubPath());

    // A Windows-style USERPROFILE is turned into a host path under the prefix's drive C, with its
    // backslashes made forward slashes.
    prefix.env().set("USERPROFILE", "C:\\users\\bob");
    EXPECT_EQ(WindowsAPI::getCurrentUserPath(), prefix.driveC() + "/users/bob");
    EXPECT_EQ(WindowsAPI::getDocumentsPath(), prefix.driveC() + "/users/bob/Documents");
}

// The C library moves the environment to a larger array, freeing the old one, for each variable
// added; workers resolving folders meanwhile read it. Without USER (a service's environment) each
// of them also looks the user's name up in the user database.
TEST(WindowsFoldersTest, WorkersResolveFoldersWhileTheTestKitAddsVariables) {
    // The lookups run against the prefix's Documents, so any answer other than this path counts as
    // wrong.
    test::TempPrefix prefix;
    constexpr int kWorkers = 4;
    constexpr int kAddedVariables = 1500;
    test::ScopedEnv added;
    // Removing USER also sends each worker's lookup through the user database, so that path runs
    // under the same race.
    added.unset("USER");
    const QString documents = prefix.documents();
    std::atomic<bool> adding{true};
    // The main thread waits until every worker runs, so the adding overlaps the lookups.
    std::atomic<int> started{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            started.fetch_add(1);
            // Each worker loops while variables are being added and at least 50 times, so every
            // worker makes some lookups even if the adding ends at once.
            for (int i = 0; adding.load() || i < 50; ++i) {
                if (WindowsAPI::getDocumentsPath() != documents) {
                    wrong.fetch_add(1);
                }
            }
        });
    }
    // Yields instead of sleeping, so the variables are added as soon as the last worker starts.
    while (started.load() < kWorkers) {
        std::this_thread::yield();
    }
    for (int v = 0; v < kAddedVariables; ++v) {
        const QByteArray name = "STELO_ADDED_" + QByteArray::number(v);
        added.set(name.constData(), QByteArray::number(v));
    }
    // Ends the workers' loops; join waits for their last lookups before wrong is read.
    adding.store(false);
    for (auto &worker : workers) {
        worker.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST(WindowsFoldersTest, OwnDataSubFolderIsCreatedOnce) {
    test::TempPrefix prefix;
    // getOwnDataDir only builds the path; it must not make the folder.
    const QString dir = WindowsUtils::getOwnDataDir("videoThumbnail");
    EXPECT_FALSE(QFileInfo::exists(dir));
    WindowsUtils::createDirectoryIfNotExists("videoThumbnail");
    EXPECT_TRUE(QFileInfo(dir).isDir());
    // A second call on an existing folder must leave it in place without error.
    WindowsUtils::createDirectoryIfNotExists("videoThumbnail");
    EXPECT_TRUE(QFileInfo(dir).isDir());
}

TEST(WindowsFoldersTest, AFolderThatCannotBeMadeIsLoggedWithTheReason) {
    test::TempPrefix prefix;
    test::TempLogFolder logs;
    const QString dir = WindowsUtils::getOwnDataDir("blocked");
    // Only the parent folder is made; a plain file is then put at the sub-folder's own path, so
    // making the folder there fails.
    QDir().mkpath(QFileInfo(dir).absolutePath());
    QFile file(dir);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    WindowsUtils::createDirectoryIfNotExists("blocked");
    const QString all = logs.todayLines("main").join("\n");
    // The warning carries the log tag and thread, the sub-folder's name and, after the colon, the
    // full path checked below.
    EXPECT_TRUE(all.contains("[WARNING/WindowsUtils][main]: Failed blocked to create directory: "))
        << all.toStdString();
    EXPECT_TRUE(all.contains(dir)) << all.toStdString();
}

} // namespace
} // namespace stelo
