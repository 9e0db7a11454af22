// The built application started on a prefix whose Steam library holds a manifest nested far too
// deep: it keeps running, logs the manifest it skipped, and lists the other game.

#include "local_apps/steam_fixture.h"
#include "support/owned_process.h"
#include "support/temp_log_folder.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using test::SteamFixture;

// Lines of the application's main-thread log once one contains text, or all lines at the time
// the process ended or the wait ran out.
QStringList linesOnceLogged(const test::TempLogFolder &logs, const QProcess &app, const QString &text) {
    const QDeadlineTimer deadline(std::chrono::seconds(90));
    QStringList lines;
    while (!deadline.hasExpired() && app.state() == QProcess::Running) {
        lines = logs.todayLines(QStringLiteral("main"));
        if (!lines.filter(text).isEmpty()) {
            break;
        }
        QThread::msleep(100);
    }
    return lines;
}

TEST(DamagedPrefixStart, ADeeplyNestedManifestCostsOnlyItsOwnGame) {
    test::TempLogFolder logs;
    const SteamFixture steam(logs.prefix());
    steam.writeLibraryFolders(
        {SteamFixture::library(0, QStringLiteral("C:\\\\Program Files (x86)\\\\Steam"))});
    steam.writeManifest(steam.steamDir(), QStringLiteral("570"),
                        SteamFixture::manifest(QStringLiteral("570"), QStringLiteral("Dota 2"),
                                               QStringLiteral("dota 2 beta")),
                        QStringLiteral("dota 2 beta"));
    steam.writeManifest(steam.steamDir(), QStringLiteral("666"), SteamFixture::nestedManifest(300000));

    test::OwnedProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.setProgram(QStringLiteral(STELO_APP_BINARY));
    app.start();
    ASSERT_TRUE(app.waitForStarted());
    const QStringList lines = linesOnceLogged(logs, app, QStringLiteral("loadFromDB all size"));
    const bool running = app.state() == QProcess::Running;
    EXPECT_TRUE(app.endAll());

    EXPECT_TRUE(running) << "exit code " << app.exitCode();
    // The library page may start a second scan meanwhile: every scan warns, and every scan that
    // ended found the one good game.
    EXPECT_GE(lines.filter(QStringLiteral("appmanifest_666.acf: Nested too deeply on line ")).size(), 1)
        << lines.join(QLatin1Char('\n')).toStdString();
    const qsizetype scans = lines.filter(QStringLiteral("scanWindowsPlatformGamesAsync end, size ")).size();
    EXPECT_GE(scans, 1);
    EXPECT_EQ(lines.filter(QStringLiteral("scanWindowsPlatformGamesAsync end, size 1")).size(), scans);
    EXPECT_GE(lines.filter(QStringLiteral("loadFromDB all size 1")).size(), 1);
    // Even the lines logged while the window's engine is set up reach the log.
    EXPECT_FALSE(app.readAllStandardError().contains("log output failed"));
}

} // namespace
} // namespace stelo
