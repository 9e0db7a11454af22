#include "support/temp_prefix.h"
#include "utils/windows/windows_api.h"

#include "build_config.h"

#include <QFile>

#include <gtest/gtest.h>

namespace stelo {
namespace {

QByteArray fixture(const char *name) {
    QFile file(QStringLiteral(STELO_PE_FIXTURE_DIR "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(FileVersions, ReadFromTheExecutablesInThePrefix) {
    test::TempPrefix prefix;
    const QByteArray versioned = fixture("version64.exe");
    ASSERT_FALSE(versioned.isEmpty());
    prefix.writeFile(QStringLiteral("drive_c/Program Files/Tool/tool.exe"), versioned);
    prefix.writeFile(QStringLiteral("drive_c/Program Files/Tool/tool32.exe"), fixture("version32.exe"));
    prefix.writeFile(QStringLiteral("drive_c/Program Files/Tool/plain.exe"), fixture("plain64.exe"));
    prefix.writeFile(QStringLiteral("drive_c/Program Files/Tool/data.exe"), fixture("data64.exe"));
    // Keeps only the first half of the versioned file.
    prefix.writeFile(QStringLiteral("drive_c/Program Files/Tool/cut.exe"),
                     versioned.left(versioned.size() / 2));
    // Drops only the final byte, and even that must make every reader fail.
    prefix.writeFile(QStringLiteral("drive_c/Program Files/Tool/cut-end.exe"), versioned.chopped(1));
    prefix.writeFile(QStringLiteral("drive_c/Program Files/Tool/empty.exe"), QByteArray());

    struct Case {
        QString path;
        QString version;
        ExecutableVersion record;
        bool hasBlock;
    };
    // A default-constructed ExecutableVersion is what every failing path must equal.
    const ExecutableVersion failure;
    const QString tool = QStringLiteral("C:\\Program Files\\Tool\\");
    const std::vector<Case> cases = {
        {tool + QStringLiteral("tool.exe"),
         QStringLiteral("2.3.4.5"),
         {2034005, QStringLiteral("2.3.4.5")},
         true},
        {QStringLiteral("c:/program files/TOOL/TOOL.EXE"),
         QStringLiteral("2.3.4.5"),
         {2034005, QStringLiteral("2.3.4.5")},
         true},
        {prefix.driveC() + QStringLiteral("/Program Files/Tool/tool.exe"),
         QStringLiteral("2.3.4.5"),
         {2034005, QStringLiteral("2.3.4.5")},
         true},
        {tool + QStringLiteral("tool32.exe"),
         QStringLiteral("1.0.10.0"),
         {1010000, QStringLiteral("1.0.10.0")},
         true},
        {tool + QStringLiteral("plain.exe"), QString(), failure, false},
        {tool + QStringLiteral("data.exe"), QString(), failure, false},
        {tool + QStringLiteral("cut.exe"), QString(), failure, false},
        {tool + QStringLiteral("cut-end.exe"), QString(), failure, false},
        {tool + QStringLiteral("empty.exe"), QString(), failure, false},
        {tool + QStringLiteral("missing.exe"), QString(), failure, false},
        {tool, QString(), failure, false},
    };
    for (const auto &c : cases) {
        // Every expectation failure in this iteration is labelled with the path.
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(WindowsAPI::_getFileVersion(c.path), c.version);
        EXPECT_EQ(WindowsAPI::_getExecutableVersion(c.path), c.record);
        EXPECT_EQ(WindowsAPI::getVersionBlockSize(c.path) > 0, c.hasBlock);
    }
}

TEST(FileVersions, FailuresAreLogged) {
    test::TempPrefix prefix;
    prefix.writeFile(QStringLiteral("drive_c/plain.exe"), fixture("plain64.exe"));
    testing::internal::CaptureStdout();
    WindowsAPI::_getFileVersion(QStringLiteral("C:\\missing.exe"));
    WindowsAPI::_getFileVersion(QStringLiteral("C:\\plain.exe"));
    const std::string output = testing::internal::GetCapturedStdout();
    // A missing file is logged with its path and "not exist ."; a file with no version data logs a
    // size of 0.
    EXPECT_NE(output.find("_getFileVersion C:\\missing.exe not exist ."), std::string::npos);
    EXPECT_NE(output.find("GetFileVersionInfoSize failed. fviSize = 0"), std::string::npos);
}

TEST(FileVersions, TheOwnVersionIsTheCompiledInProjectVersion) {
    const ExecutableVersion own = WindowsAPI::getCurrentExecutableVersion();
    EXPECT_EQ(own.versionName, QStringLiteral("%1.%2.%3.%4")
                                   .arg(build::versionMajor)
                                   .arg(build::versionMinor)
                                   .arg(build::versionPatch)
                                   .arg(build::versionTweak));
    EXPECT_EQ(own.buildNumber, build::versionMajor * 1000000LL + build::versionMinor * 10000LL +
                                   build::versionPatch * 1000LL + build::versionTweak);
}

} // namespace
} // namespace stelo
