// The built application started again on the same data folder, on an X server of the test's own
// with a window manager: the later start hands over to the running one, which shows its window as
// the tray's "open" does and says so, and ends before it starts anything that reads the folder,
// having written nothing there. Starts on another data folder run beside it, two starts at once
// leave one running, a start from a session without a runtime folder meets one from the desktop,
// and a crashed instance's lock and socket do not stop the next start, while a running one that
// does not answer (stopped, or its socket gone) is never run beside nor reported as reached, and
// one that quits takes no request it does not answer.

#include "flavors/f.h"
#include "support/eventually.h"
#include "support/leak_check.h"
#include "support/owned_process.h"
#include "support/private_display.h"
#include "support/temp_prefix.h"
#include "support/x_client.h"
#include "utils/windows/windows_utils.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include <signal.h>

namespace stelo {
namespace {

using test::XClient;

const QString kHandedOver = QStringLiteral("handed over to the running instance");
const QString kUnanswered = QStringLiteral("does not answer");
// What the running instance logs for each request it takes.
const QString kTaken = QStringLiteral("a second start asks for the window");

// Where a start comes from: the desktop's session has a runtime folder, a shell or a scheduled
// job may have none, and Qt then makes one below the temporary folder.
enum class Session { desktop, withoutRuntimeFolder };

// Each file and folder below a folder with its size and time of change.
using FolderState = QMap<QString, std::pair<qint64, qint64>>;

FolderState stateOf(const QString &folder) {
    FolderState state;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        state.insert(info.filePath(), {info.size(), info.lastModified().toMSecsSinceEpoch()});
    }
    return state;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(display.name().isEmpty()) << display.error().toStdString();
        ASSERT_TRUE(x.connected());
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(temporary.isValid());
    }

    // Each start ends with all it started, a stopped one too.
    void TearDown() override {
        for (const auto &app : apps) {
            EXPECT_TRUE(app->endAll());
        }
    }

    // The application on a prefix, its output (the log's console lines) kept.
    QProcess *start(const QString &prefix, Session session = Session::desktop) {
        auto app = std::make_unique<test::OwnedProcess>();
        QProcessEnvironment environment = display.environment();
        environment.insert(QStringLiteral("WINEPREFIX"), prefix);
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        // The user's runtime folder, where the running instance's socket lies.
        if (session == Session::desktop) {
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        } else {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        }
        environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        test::withoutLeakCheckAtExit(environment);
        app->setProcessEnvironment(environment);
        app->setProcessChannelMode(QProcess::MergedChannels);
        app->start(QStringLiteral(STELO_APP_BINARY));
        EXPECT_TRUE(app->waitForStarted(test::kFramesWaitMs));
        apps.push_back(std::move(app));
        return apps.back().get();
    }

    // The application's managed windows once there are `count` of them shown, all as they came.
    QList<std::uint32_t> shownWindows(qsizetype count) const {
        QList<std::uint32_t> shown;
        test::eventually(
            [&] {
                shown.clear();
                for (const std::uint32_t window : x.windowsTitled(F::selfWindowTitle())) {
                    if (x.wmState(window) == XClient::Normal) {
                        shown << window;
                    }
                }
                return shown.size() >= count;
            },
            test::kFramesWaitMs);
        return shown;
    }

    static QString output(QProcess *app) { return QString::fromUtf8(app->readAll()); }

    // The data folder of the test's prefix: preferences, database, logs and the instance lock.
    static QString dataFolder() { return WindowsUtils::getApplicationSupportDir(); }

    // The lines the instances wrote into the data folder's log files.
    static QStringList folderLogLines() {
        QStringList lines;
        QDirIterator it(dataFolder() + QStringLiteral("/log"), {QStringLiteral("*.log")}, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly)) {
                lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            }
        }
        return lines;
    }

    // A later start that ended wrote none of its lines into the folder's logs.
    static void expectNoLaterStartLogged() {
        const QStringList lines = folderLogLines();
        EXPECT_TRUE(lines.filter(kHandedOver).isEmpty());
        EXPECT_TRUE(lines.filter(kUnanswered).isEmpty());
    }

    // Ended by itself with `code` and only `line` of the two endings, before the start-up sequence
    // began: nothing of the preferences, the database or the game library was started.
    static void expectEnded(QProcess *app, int code, const QString &line) {
        ASSERT_TRUE(app->state() == QProcess::NotRunning || app->waitForFinished(test::kFramesWaitMs))
            << "the later start ends";
        const QString out = output(app);
        EXPECT_EQ(app->exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(app->exitCode(), code) << out.toStdString();
        EXPECT_TRUE(out.contains(line)) << out.toStdString();
        EXPECT_EQ(out.contains(kHandedOver) + out.contains(kUnanswered), 1) << out.toStdString();
        EXPECT_FALSE(out.contains("preInit")) << out.toStdString();
        EXPECT_FALSE(out.contains("/SpUtil]")) << out.toStdString();
    }
    static void expectHandedOver(QProcess *app) { expectEnded(app, 0, kHandedOver); }
    static void expectUnanswered(QProcess *app) { expectEnded(app, 1, kUnanswered); }

    QTemporaryDir runtime;
    // TMPDIR, below which Qt makes a runtime folder for a start without one.
    QTemporaryDir temporary;
    test::PrivateDisplay display;
    XClient x{display.name()};
    test::TempPrefix prefix;
    std::vector<std::unique_ptr<test::OwnedProcess>> apps;
};

TEST_F(SingleInstanceTest, ALaterStartHandsOverToTheRunningOneWhichShowsItsWindow) {
    QProcess *first = start(prefix.root());
    const QList<std::uint32_t> windows = shownWindows(1);
    ASSERT_EQ(windows.size(), 1) << output(first).toStdString();
    const std::uint32_t window = windows.first();
    x.askToIconify(window);
    ASSERT_TRUE(test::eventually([&] { return x.wmState(window) == XClient::Iconic; }, test::kFramesWaitMs));

    expectHandedOver(start(prefix.root()));
    EXPECT_TRUE(test::eventually([&] { return x.wmState(window) == XClient::Normal; }, test::kFramesWaitMs))
        << "the running one shows its window";
    EXPECT_EQ(x.windowsTitled(F::selfWindowTitle()).size(), 1);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(folderLogLines().filter(kTaken).size(), 1);
    expectNoLaterStartLogged();
}

TEST_F(SingleInstanceTest, AStartOnAnotherDataFolderRunsBesideIt) {
    const test::TempPrefix other;
    QProcess *first = start(prefix.root());
    QProcess *second = start(other.root());
    EXPECT_EQ(shownWindows(2).size(), 2) << output(second).toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(second->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, TwoStartsAtOnceLeaveOneRunning) {
    QProcess *one = start(prefix.root());
    QProcess *other = start(prefix.root());
    ASSERT_TRUE(test::eventually(
        [&] { return one->state() == QProcess::NotRunning || other->state() == QProcess::NotRunning; },
        test::kFramesWaitMs));
    QProcess *ended = one->state() == QProcess::NotRunning ? one : other;
    QProcess *running = ended == one ? other : one;
    expectHandedOver(ended);
    EXPECT_EQ(shownWindows(1).size(), 1);
    EXPECT_EQ(running->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, ALaterStartThatGetsNoAnswerEndsRatherThanRunBesideIt) {
    QProcess *first = start(prefix.root());
    ASSERT_EQ(shownWindows(1).size(), 1) << output(first).toStdString();
    // The running one holds its lock but can no longer be reached.
    QDir folder(runtime.path());
    const QStringList sockets =
        folder.entryList(QDir::System).filter(QRegularExpression(QStringLiteral("^stelo-[0-9a-f]+$")));
    ASSERT_EQ(sockets.size(), 1);
    ASSERT_TRUE(folder.remove(sockets.first()));

    expectUnanswered(start(prefix.root()));
    EXPECT_EQ(x.windowsTitled(F::selfWindowTitle()).size(), 1);
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, ACrashedInstanceLeavesNothingThatStopsTheNextStart) {
    QProcess *crashed = start(prefix.root());
    ASSERT_EQ(shownWindows(1).size(), 1) << output(crashed).toStdString();
    crashed->kill();
    ASSERT_TRUE(crashed->waitForFinished(test::kFramesWaitMs));
    // Its lock file and its socket are still there.
    EXPECT_TRUE(QFile::exists(dataFolder() + QStringLiteral("/instance.lock")));
    EXPECT_EQ(QDir(runtime.path()).entryList(QDir::System).filter(QStringLiteral("stelo-")).size(), 1);
    ASSERT_TRUE(test::eventually([&] { return x.windowsTitled(F::selfWindowTitle()).isEmpty(); },
                                 test::kFramesWaitMs));

    QProcess *next = start(prefix.root());
    ASSERT_EQ(shownWindows(1).size(), 1) << output(next).toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);
    // And it is the one later starts hand over to.
    expectHandedOver(start(prefix.root()));
    EXPECT_EQ(next->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, AStoppedInstanceIsNotReportedAsReachedAndItsFolderStaysUntouched) {
    QProcess *first = start(prefix.root());
    ASSERT_EQ(shownWindows(1).size(), 1) << output(first).toStdString();
    // Its process is stopped while a later start knocks: the socket still takes the connection.
    ASSERT_EQ(::kill(static_cast<pid_t>(first->processId()), SIGSTOP), 0);
    const FolderState before = stateOf(dataFolder());
    ASSERT_FALSE(before.isEmpty());

    expectUnanswered(start(prefix.root()));
    EXPECT_EQ(stateOf(dataFolder()), before) << "the later start wrote into the data folder";
    EXPECT_EQ(x.windowsTitled(F::selfWindowTitle()).size(), 1);

    // Going on, it answers the next start.
    ASSERT_EQ(::kill(static_cast<pid_t>(first->processId()), SIGCONT), 0);
    expectHandedOver(start(prefix.root()));
    EXPECT_EQ(first->state(), QProcess::Running);
    expectNoLaterStartLogged();
}

TEST_F(SingleInstanceTest, StartsWhileTheInstanceQuitsAreTakenOrTakeOver) {
    QProcess *first = start(prefix.root());
    const QList<std::uint32_t> windows = shownWindows(1);
    ASSERT_EQ(windows.size(), 1) << output(first).toStdString();
    // Without a tray on this desktop, closing the window quits the application.
    x.askToClose(windows.first());
    std::vector<QProcess *> later;
    for (int i = 0; i < 12; ++i) {
        later.push_back(start(prefix.root()));
    }
    ASSERT_TRUE(first->waitForFinished(test::kFramesWaitMs));
    EXPECT_EQ(first->exitCode(), 0) << output(first).toStdString();
    const auto ended = [&] {
        return std::count_if(later.begin(), later.end(),
                             [](QProcess *app) { return app->state() == QProcess::NotRunning; });
    };
    ASSERT_TRUE(test::eventually([&] { return ended() >= std::ssize(later) - 1; }, test::kFramesWaitMs));

    qsizetype handedOver = 0;
    for (QProcess *app : later) {
        if (app->state() != QProcess::NotRunning) {
            // The one that took over the folder once the quitting instance had let it go.
            EXPECT_EQ(shownWindows(1).size(), 1) << output(app).toStdString();
            continue;
        }
        const bool handed = app->exitCode() == 0;
        expectEnded(app, handed ? 0 : 1, handed ? kHandedOver : kUnanswered);
        handedOver += handed ? 1 : 0;
    }
    // Every start that said it handed over was taken by a running instance, as their logs count.
    EXPECT_EQ(folderLogLines().filter(kTaken).size(), handedOver);
    expectNoLaterStartLogged();
}

// Lock and socket meet whichever session each start comes from.
TEST_F(SingleInstanceTest, AStartWithoutARuntimeFolderMeetsOneWithIt) {
    for (const auto &[running, later] : {std::pair{Session::desktop, Session::withoutRuntimeFolder},
                                         std::pair{Session::withoutRuntimeFolder, Session::desktop}}) {
        SCOPED_TRACE(running == Session::desktop ? "the desktop's instance runs"
                                                 : "the shell's instance runs");
        const test::TempPrefix own;
        QProcess *first = start(own.root(), running);
        const QList<std::uint32_t> windows = shownWindows(1);
        ASSERT_EQ(windows.size(), 1) << output(first).toStdString();
        x.askToIconify(windows.first());
        ASSERT_TRUE(test::eventually([&] { return x.wmState(windows.first()) == XClient::Iconic; },
                                     test::kFramesWaitMs));

        expectHandedOver(start(own.root(), later));
        EXPECT_TRUE(test::eventually([&] { return x.wmState(windows.first()) == XClient::Normal; },
                                     test::kFramesWaitMs))
            << "the running one shows its window";
        EXPECT_EQ(x.windowsTitled(F::selfWindowTitle()).size(), 1);
        EXPECT_EQ(first->state(), QProcess::Running);
        first->kill();
        ASSERT_TRUE(first->waitForFinished(test::kFramesWaitMs));
        ASSERT_TRUE(test::eventually([&] { return x.windowsTitled(F::selfWindowTitle()).isEmpty(); },
                                     test::kFramesWaitMs));
    }
}

} // namespace
} // namespace stelo
