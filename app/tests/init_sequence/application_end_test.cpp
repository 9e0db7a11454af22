// The built application, on an X server of the test's own without a tray, ended as users and
// sessions end it: its window closed from the desktop, a logout's SIGTERM, Ctrl+C's SIGINT, a
// closed terminal's SIGHUP. Each ends as Quit does: the database's write-ahead log is gone or
// empty and the rows of the run are in the main file. A first start on a fresh data folder logs
// no fault for the update items nothing has stored yet (they are read once the agreement is
// accepted), and every start on a mistyped prefix says so.

#include "flavors/f.h"
#include "local_apps/steam_fixture.h"
#include "manager/database/database_manager.h"
#include "manager/database/database_test_kit.h"
#include "support/await.h"
#include "support/eventually.h"
#include "support/leak_check.h"
#include "support/owned_process.h"
#include "support/private_display.h"
#include "support/temp_log_folder.h"
#include "support/x_client.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"
#include "utils/windows/windows_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <signal.h>

namespace stelo {
namespace {

using test::XClient;

// Logged once the scan's games are committed to the database.
const QString kGameStored = QStringLiteral("compareWithDB write all 1 ");
const QString kMistypedPrefix = QStringLiteral("holds no registry file");
// Logged for each update item read from the preferences, once the agreement is accepted.
const QString kUpdateItemRead = QStringLiteral("fromDb type:");

// The preferences of the test's prefix as the first start's agreement dialog leaves them.
void acceptAgreement() {
    SpUtil store;
    ASSERT_TRUE(test::await(store.init()));
    ASSERT_TRUE(test::await(store.setBool(SpKeys::agreementAccepted(), true)));
}

class ApplicationEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(display.name().isEmpty()) << display.error().toStdString();
        ASSERT_TRUE(x.connected());
        ASSERT_TRUE(runtime.isValid());
    }

    void TearDown() override { EXPECT_TRUE(app.endAll()); }

    // The application on the display, with this test's prefix unless another is named.
    void start(const QString &prefix = {}) {
        QProcessEnvironment environment = display.environment();
        if (!prefix.isEmpty()) {
            environment.insert(QStringLiteral("WINEPREFIX"), prefix);
        }
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        test::withoutLeakCheckAtExit(environment);
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(STELO_APP_BINARY));
        ASSERT_TRUE(app.waitForStarted(test::kFramesWaitMs));
    }

    // Whether the main thread's log in the data folder below `prefix` holds a line with text,
    // once it does or the application has ended.
    bool logged(const QString &text, const QString &prefix = {}) {
        const auto found = [&] {
            return !mainLogLines(prefix).filter(text).isEmpty();
        };
        test::eventually([&] { return found() || app.state() == QProcess::NotRunning; });
        return found();
    }

    QStringList mainLogLines(const QString &prefix = {}) {
        if (prefix.isEmpty()) {
            return logs.todayLines(QStringLiteral("main"));
        }
        // The same folder below the other prefix.
        const QString relative =
            QDir(logs.prefix().root()).relativeFilePath(logs.todayFile(QStringLiteral("main")));
        QFile file(prefix + QLatin1Char('/') + relative);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))
                                              : QStringList();
    }

    bool ended() {
        return test::eventually([this] { return app.state() == QProcess::NotRunning; });
    }

    QString output() { return QString::fromUtf8(app.readAll()); }

    QTemporaryDir runtime;
    test::PrivateDisplay display;
    XClient x{display.name()};
    test::TempLogFolder logs;
    test::OwnedProcess app;
};

// How an ordinary end comes to the application's process.
struct End {
    const char *name;
    std::function<void(const XClient &, pid_t)> ask;
};

// Never to 0, which would reach this test's own process group.
void sendSignal(pid_t process, int signal) {
    ASSERT_GT(process, 0);
    ASSERT_EQ(::kill(process, signal), 0);
}

TEST_F(ApplicationEndTest, EveryOrdinaryEndLeavesTheRunsRowsInTheDatabaseFile) {
    const End ends[] = {
        {"the window closed from the desktop",
         [](const XClient &desktop, pid_t) {
             QList<std::uint32_t> windows;
             ASSERT_TRUE(test::eventually(
                 [&] { return !(windows = desktop.windowsTitled(F::selfWindowTitle())).isEmpty(); }));
             desktop.askToClose(windows.first());
         }},
        {"SIGTERM",
         [](const XClient &, pid_t process) {
             sendSignal(process, SIGTERM);
         }},
        {"SIGINT",
         [](const XClient &, pid_t process) {
             sendSignal(process, SIGINT);
         }},
        {"SIGHUP",
         [](const XClient &, pid_t process) {
             sendSignal(process, SIGHUP);
         }},
    };
    const test::SteamFixture steam(logs.prefix());
    steam.writeLibraryFolders(
        {test::SteamFixture::library(0, QStringLiteral("C:\\\\Program Files (x86)\\\\Steam"))});
    steam.writeManifest(steam.steamDir(), QStringLiteral("570"),
                        test::SteamFixture::manifest(QStringLiteral("570"), QStringLiteral("Dota 2"),
                                                     QStringLiteral("dota 2 beta")),
                        QStringLiteral("dota 2 beta"));
    const QString database =
        WindowsUtils::getApplicationSupportDir() + QLatin1Char('/') + DatabaseManager::fileName();
    for (const End &end : ends) {
        SCOPED_TRACE(end.name);
        // Each end on a first start: a fresh data folder, the agreement just accepted.
        QDir(WindowsUtils::getApplicationSupportDir()).removeRecursively();
        acceptAgreement();
        start();
        ASSERT_TRUE(logged(kGameStored)) << output().toStdString();
        ASSERT_TRUE(logged(kUpdateItemRead)) << output().toStdString();
        end.ask(x, static_cast<pid_t>(app.processId()));
        ASSERT_TRUE(ended()) << output().toStdString();
        const QString out = output();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(app.exitCode(), 0) << out.toStdString();

        const QFileInfo log(database + QStringLiteral("-wal"));
        EXPECT_TRUE(!log.exists() || log.size() == 0) << log.size() << " bytes left in the log";
        // The main file alone, away from any log, holds the game.
        const QTemporaryDir copy;
        const QString alone = copy.filePath(DatabaseManager::fileName());
        ASSERT_TRUE(QFile::copy(database, alone));
        EXPECT_EQ(test::RawSqlite(alone).value(QStringLiteral("SELECT count(*) FROM \"LocalApp\"")).toInt(),
                  1);

        // A first start is a normal state: the update items nothing stored yet are no fault, and
        // the prefix is a real one.
        const QStringList lines = mainLogLines();
        EXPECT_TRUE(lines.filter(kUpdateItemRead).filter(QStringLiteral("failed")).isEmpty())
            << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.filter(kMistypedPrefix).isEmpty());
    }
}

TEST_F(ApplicationEndTest, EveryStartOnAMistypedPrefixSaysSo) {
    const QString mistyped = logs.prefix().root() + QStringLiteral("/prefx");
    for (const char *which : {"the first start", "a later start, among the folders the first made"}) {
        SCOPED_TRACE(which);
        start(mistyped);
        QString console;
        const auto warned = [&] {
            console += output();
            return console.contains(kMistypedPrefix);
        };
        test::eventually([&] { return warned() || app.state() == QProcess::NotRunning; });
        EXPECT_TRUE(warned()) << console.toStdString();
        sendSignal(static_cast<pid_t>(app.processId()), SIGTERM);
        ASSERT_TRUE(ended());
        EXPECT_EQ(app.exitCode(), 0) << output().toStdString();
        EXPECT_TRUE(QFileInfo(mistyped + QStringLiteral("/drive_c/users")).isDir());
    }
    EXPECT_TRUE(mainLogLines(mistyped).filter(kMistypedPrefix).first().contains(mistyped));
}

// A quit while the start-up still runs: its steps wait on the database thread, on worker threads
// or on the window's load when the signal comes, and the application still ends cleanly.
TEST_F(ApplicationEndTest, AQuitDuringTheStartUpEndsCleanly) {
    const struct {
        const char *moment;
        QString logText;
    } moments[] = {
        {"the start-up sequence begins", QStringLiteral("][main]: preInit")},
        {"the machine is looked at", QStringLiteral("[DEBUG/Environment][main]: init")},
        {"the database opens", QStringLiteral("[DEBUG/DatabaseManager][main]: init")},
        {"the window loads", QStringLiteral("build pageState")},
    };
    for (const auto &moment : moments) {
        SCOPED_TRACE(moment.moment);
        QDir(WindowsUtils::getApplicationSupportDir()).removeRecursively();
        start();
        ASSERT_TRUE(logged(moment.logText)) << output().toStdString();
        sendSignal(static_cast<pid_t>(app.processId()), SIGTERM);
        ASSERT_TRUE(ended());
        const QString out = output();
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(app.exitCode(), 0) << out.toStdString();
    }
}

} // namespace
} // namespace stelo
