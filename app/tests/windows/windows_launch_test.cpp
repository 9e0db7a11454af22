/*
 * Tests WindowsAPI::launchApp with small shell scripts that write their working folder and
 * arguments into a record file in the temporary prefix. LaunchAppTest points STELO_OPENER at one
 * recorder and places another as an .exe under drive_c. recorded() reads the record back and
 * deletes it, so each check sees only the launch just made. WineLaunchTest clears STELO_OPENER and
 * adds a Wine recorder that also writes WINEPREFIX, plus an xdg-open recorder on PATH, to check
 * which program receives each kind of request. Each test awaits launchApp's result with
 * test::await and then compares the record.
 */
#include "support/await.h"
#include "support/temp_prefix.h"
#include "utils/windows/windows_api.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

namespace stelo {
namespace {

// Writes its working folder and arguments, one per line, to $RECORD_FILE (moved into place when
// complete) and exits with $FAKE_STATUS: the opener, and an "executable" in the prefix.
const QByteArray kRecorder = "#!/bin/sh\n"
                             "pwd > \"$RECORD_FILE.part\"\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$RECORD_FILE.part\"; done\n"
                             "/bin/mv \"$RECORD_FILE.part\" \"$RECORD_FILE\"\n"
                             "exit ${FAKE_STATUS:-0}\n";

// Fixture whose prefix holds an opener recorder, a recorder posing as tool.exe, and a document
// whose name has a space and mixed case.
class LaunchAppTest : public ::testing::Test {
protected:
    // Both recorders get the owner execute bit so the shell can run them. FAKE_STATUS is unset so
    // they exit 0 unless a test asks otherwise.
    void SetUp() override {
        const QString opener = m_prefix.writeFile(QStringLiteral("bin/opener"), kRecorder);
        QFile::setPermissions(opener, QFile::permissions(opener) | QFile::ExeOwner);
        const QString tool = m_prefix.writeFile(QStringLiteral("drive_c/Games/Tool/tool.exe"), kRecorder);
        QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner);
        // Matched later by "C:\docs\read me.TXT", so a document lookup must ignore case to find
        // it.
        m_prefix.writeFile(QStringLiteral("drive_c/Docs/Read Me.txt"), "text");
        m_record = m_prefix.root() + QStringLiteral("/record.txt");
        m_prefix.env().set("STELO_OPENER", opener.toUtf8());
        m_prefix.env().set("RECORD_FILE", m_record.toUtf8());
        m_prefix.env().unset("FAKE_STATUS");
    }

    // The recorded working folder and arguments; waits up to `wait` for a program that is not
    // waited for.
    QStringList recorded(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
        // With the default zero wait the deadline is already past, so the loop never sleeps and an
        // absent record gives an empty list at once.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!QFileInfo::exists(m_record) && std::chrono::steady_clock::now() < deadline) {
            QThread::msleep(10);
        }
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The record ends in a newline, so split leaves a trailing empty string that would
        // otherwise appear as an extra argument.
        lines.removeLast();
        // Deleting the record keeps a stale launch from satisfying the next check, and it makes
        // the empty-list checks after refused launches meaningful.
        file.remove();
        return lines;
    }

    test::TempPrefix m_prefix;
    QString m_record;
};

TEST_F(LaunchAppTest, UrisAndDocumentsGoToTheOpenerAsOneArgument) {
    const QString trap = m_prefix.root() + QStringLiteral("/x");
    // Addresses and documents are expected to run in the test's own current folder, not in a
    // folder inside the prefix.
    const QString cwd = QDir::currentPath();
    struct Case {
        QString file;
        QString argument;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("steam://rungameid/440"), QStringLiteral("steam://rungameid/440")},
        {QStringLiteral("com.epicgames.launcher://apps/Fn%3A1?action=launch&silent=true"),
         QStringLiteral("com.epicgames.launcher://apps/Fn%3A1?action=launch&silent=true")},
        {QStringLiteral("steam://run/1;$(touch ") + trap + QStringLiteral(")"),
         QStringLiteral("steam://run/1;$(touch ") + trap + QStringLiteral(")")},
        {QStringLiteral("C:\\docs\\read me.TXT"), m_prefix.driveC() + QStringLiteral("/Docs/Read Me.txt")},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(test::await(WindowsAPI::launchApp(c.file))) << c.file.toStdString();
        // No wait is given, so the opener must have finished writing its record by the time the
        // awaited result arrives.
        EXPECT_EQ(recorded(), (QStringList{cwd, c.argument}));
    }
    EXPECT_FALSE(QFileInfo::exists(trap));
}

TEST_F(LaunchAppTest, ExecutablesStartDirectlyWithTheirParametersInTheirFolder) {
    // Parameters are split like a Windows command line. The quotes keep "two words" together,
    // while $(touch y) is not expanded and breaks at its space into two arguments. The lower-case
    // working folder must resolve to the real Games/Tool folder.
    EXPECT_TRUE(test::await(WindowsAPI::launchApp(QStringLiteral("C:\\Games\\Tool\\tool.exe"),
                                                  QStringLiteral("/S \"two words\" $(touch y)"),
                                                  QStringLiteral("c:\\games\\tool"))));
    // Ten seconds are allowed because an executable is started without waiting for it to finish.
    EXPECT_EQ(recorded(std::chrono::seconds(10)),
              (QStringList{m_prefix.driveC() + QStringLiteral("/Games/Tool"), QStringLiteral("/S"),
                           QStringLiteral("two words"), QStringLiteral("$(touch"), QStringLiteral("y)")}));
    // The unexpanded $(touch y) must not have created a file named "y)" in the working folder.
    EXPECT_FALSE(QFileInfo::exists(m_prefix.driveC() + QStringLiteral("/Games/Tool/y)")));
}

// A host path under the prefix's drive_c is accepted. With no working folder given, the program
// runs in the current folder.
TEST_F(LaunchAppTest, HostPathsStartOnlyInsideThePrefix) {
    const QString tool = m_prefix.driveC() + QStringLiteral("/Games/Tool/tool.exe");
    EXPECT_TRUE(test::await(WindowsAPI::launchApp(tool)));
    EXPECT_EQ(recorded(std::chrono::seconds(10)), QStringList{QDir::currentPath()});

    // A real executable outside the prefix is tried as a host path and in backslash form, together
    // with a UNC path and a relative path that climbs upward; each must give false.
    QTemporaryDir outside;
    const QString program = outside.filePath(QStringLiteral("program"));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kRecorder);
    file.close();
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    QString windowsStyle = program;
    windowsStyle.replace(QLatin1Char('/'), QLatin1Char('\\'));
    for (const QString &path : {program, windowsStyle, QStringLiteral("\\\\server\\share\\tool.exe"),
                                QStringLiteral("..\\..\\tool.exe")}) {
        EXPECT_FALSE(test::await(WindowsAPI::launchApp(path, QString(), QStringLiteral("C:\\Games\\Tool"))))
            << path.toStdString();
    }
    // The 200 ms wait gives any wrongly started program time to leave a record.
    EXPECT_EQ(recorded(std::chrono::milliseconds(200)), QStringList());
}

// A missing document, a missing working folder and a drive other than C: are all refused before
// anything runs, so no record appears.
TEST_F(LaunchAppTest, RequestsThatCannotBeAcceptedGiveFalse) {
    EXPECT_FALSE(test::await(WindowsAPI::launchApp(QStringLiteral("C:\\Docs\\missing.txt"))));
    EXPECT_FALSE(test::await(WindowsAPI::launchApp(QStringLiteral("C:\\Games\\Tool\\tool.exe"), QString(),
                                                   QStringLiteral("C:\\No Such Folder"))));
    EXPECT_FALSE(test::await(WindowsAPI::launchApp(QStringLiteral("Q:\\elsewhere.exe"))));
    EXPECT_EQ(recorded(), QStringList());

    // With FAKE_STATUS=1 the opener exits with status 1, so a non-zero exit status from the opener
    // gives false.
    m_prefix.env().set("FAKE_STATUS", "1");
    EXPECT_FALSE(test::await(WindowsAPI::launchApp(QStringLiteral("unknownscheme://x"))));
    // An opener path with no file behind it gives false.
    m_prefix.env().set("STELO_OPENER", (m_prefix.root() + QStringLiteral("/bin/missing")).toUtf8());
    EXPECT_FALSE(test::await(WindowsAPI::launchApp(QStringLiteral("https://example.invalid/"))));
}

// An omitted parameter is logged as "null", while an explicitly passed empty QString is logged as
// nothing after "params".
TEST_F(LaunchAppTest, TheRequestIsLogged) {
    testing::internal::CaptureStdout();
    test::await(WindowsAPI::launchApp(QStringLiteral("steam://open/main")));
    test::await(
        WindowsAPI::launchApp(QStringLiteral("C:\\Docs\\missing.txt"), QString(), QStringLiteral("C:\\")));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("launchApp steam://open/main, params null, curDir null"), std::string::npos);
    EXPECT_NE(output.find("launchApp C:\\Docs\\missing.txt, params , curDir C:\\"), std::string::npos);
}

// Wine as the recorder sees it: the prefix it was given comes first.
const QByteArray kWineRecorder = "#!/bin/sh\n"
                                 "echo \"WINEPREFIX=$WINEPREFIX\" > \"$RECORD_FILE.part\"\n"
                                 "pwd >> \"$RECORD_FILE.part\"\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$RECORD_FILE.part\"; done\n"
                                 "/bin/mv \"$RECORD_FILE.part\" \"$RECORD_FILE\"\n"
                                 "exit ${FAKE_STATUS:-0}\n";

// No STELO_OPENER: the prefix's Wine, when there is one, runs launcher addresses and Windows
// programs; the desktop opener ("xdg-open" on PATH) takes the rest.
class WineLaunchTest : public LaunchAppTest {
protected:
    // The base SetUp runs first, and then STELO_OPENER is removed so that the choice between Wine
    // and the desktop opener is exercised. STELO_WINE is also cleared, leaving each test to decide
    // how Wine is found.
    void SetUp() override {
        LaunchAppTest::SetUp();
        m_prefix.env().unset("STELO_OPENER");
        m_prefix.env().unset("STELO_WINE");
        m_wine = m_prefix.writeFile(QStringLiteral("wine/wine"), kWineRecorder);
        QFile::setPermissions(m_wine, QFile::permissions(m_wine) | QFile::ExeOwner);
        const QString opener = m_prefix.writeFile(QStringLiteral("desktop/xdg-open"), kRecorder);
        QFile::setPermissions(opener, QFile::permissions(opener) | QFile::ExeOwner);
        // The content begins with the MZ mark that Windows executables start with.
        m_game =
            m_prefix.writeFile(QStringLiteral("drive_c/Games/Harbor/Harbor.exe"), "MZ a Windows program");
        // PATH holds only the desktop folder, so xdg-open resolves to the recorder and Wine cannot
        // be found through PATH.
        m_prefix.env().set("PATH", (m_prefix.root() + QStringLiteral("/desktop")).toUtf8());
    }
    // Appends the wine folder to PATH so that a search by name finds wine/wine.
    void useWineOnPath() {
        m_prefix.env().set("PATH", (m_prefix.root() + QStringLiteral("/desktop:") + m_prefix.root() +
                                    QStringLiteral("/wine"))
                                       .toUtf8());
    }

    QString m_wine;
    QString m_game;
};

TEST_F(WineLaunchTest, WineRunsLauncherAddressesAndWindowsProgramsInThePrefix) {
    // Every Wine record starts with this line, which shows that Wine was given this prefix.
    const QString prefixLine = QStringLiteral("WINEPREFIX=") + m_prefix.root();
    const QString gameFolder = m_prefix.driveC() + QStringLiteral("/Games/Harbor");
    const QString cwd = QDir::currentPath();
    struct Case {
        QString file;
        std::optional<QString> params;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("steam://rungameid/440"), {}, {prefixLine, cwd, "start", "steam://rungameid/440"}},
        {QStringLiteral("com.epicgames.launcher://apps/Fn%3A1?action=launch&silent=true"),
         {},
         {prefixLine, cwd, "start", "com.epicgames.launcher://apps/Fn%3A1?action=launch&silent=true"}},
        {QStringLiteral("vortia://action=StartFor&game_id=7&auto_launch=1"),
         {},
         {prefixLine, cwd, "start", "vortia://action=StartFor&game_id=7&auto_launch=1"}},
        {QStringLiteral("C:\\Games\\Harbor\\Harbor.exe"),
         QStringLiteral("-windowed \"two words\" $(touch y)"),
         {prefixLine, gameFolder, m_game, "-windowed", "two words", "$(touch", "y)"}},
    };
    // The cases run twice: first with Wine named by STELO_WINE, then, after STELO_WINE is cleared,
    // with Wine found only on PATH. Addresses become "start <address>" in the current folder. The
    // executable runs by its host path in its own folder, with its parameters split as before.
    for (const bool onPath : {false, true}) {
        if (onPath) {
            useWineOnPath();
        } else {
            m_prefix.env().set("STELO_WINE", m_wine.toUtf8());
        }
        for (const auto &c : cases) {
            EXPECT_TRUE(test::await(WindowsAPI::launchApp(c.file, c.params))) << c.file.toStdString();
            EXPECT_EQ(recorded(std::chrono::seconds(10)), c.expected) << c.file.toStdString();
        }
        m_prefix.env().unset("STELO_WINE");
    }

    // PATH still includes Wine here, yet a web address goes to xdg-open: the record has no
    // WINEPREFIX line.
    EXPECT_TRUE(test::await(WindowsAPI::launchApp(QStringLiteral("https://example.invalid/"))));
    EXPECT_EQ(recorded(), (QStringList{cwd, QStringLiteral("https://example.invalid/")}))
        << "web: the opener";

    // A non-zero exit from Wine's start makes the launch give false.
    m_prefix.env().set("FAKE_STATUS", "1");
    EXPECT_FALSE(test::await(WindowsAPI::launchApp(QStringLiteral("steam://rungameid/440"))))
        << "wine start failed";
}

// PATH holds only xdg-open. The Windows program is refused with a logged reason, and the address
// goes to xdg-open.
TEST_F(WineLaunchTest, WithoutWineAWindowsProgramIsRefusedAndAddressesGoToTheOpener) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(test::await(
        WindowsAPI::launchApp(QStringLiteral("C:\\Games\\Harbor\\Harbor.exe"), QStringLiteral("-windowed"))));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("a Windows program needs Wine"), std::string::npos) << output;
    EXPECT_EQ(recorded(std::chrono::milliseconds(200)), QStringList());

    EXPECT_TRUE(test::await(WindowsAPI::launchApp(QStringLiteral("steam://rungameid/440"))));
    EXPECT_EQ(recorded(), (QStringList{QDir::currentPath(), QStringLiteral("steam://rungameid/440")}));

    // With both variables set, the opener's record has no WINEPREFIX line, so STELO_OPENER is used
    // ahead of Wine.
    m_prefix.env().set("STELO_OPENER", (m_prefix.root() + QStringLiteral("/bin/opener")).toUtf8());
    m_prefix.env().set("STELO_WINE", m_wine.toUtf8());
    EXPECT_TRUE(test::await(WindowsAPI::launchApp(QStringLiteral("steam://rungameid/440"))));
    EXPECT_EQ(recorded(), (QStringList{QDir::currentPath(), QStringLiteral("steam://rungameid/440")}))
        << "STELO_OPENER comes before Wine";
}

} // namespace
} // namespace stelo
