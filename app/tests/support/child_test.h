#pragma once

// What shows only in a process where nothing has run yet (a library not loaded, debug information
// not read) is tested by a disabled test that this program runs again, alone, in a new process.

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace stelo::test {

// Runs the one disabled test that `filter` selects in a new process of this program and fails
// with its output unless it passed.
inline void expectChildTestPasses(const QString &filter) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                          QStringLiteral("--gtest_filter=") + filter});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.toStdString();
}

} // namespace stelo::test
