#pragma once

// What shows only in a process where nothing has run yet (a library not loaded, debug information
// not read) is tested by a disabled test that this program runs again, alone, in a new process.

#include "support/eventually.h"
#include "support/owned_process.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace stelo::test {

// Runs the one disabled test that `filter` selects in a new process of this program, in the
// environment given, and fails with its output unless it passed.
inline void
expectChildTestPasses(const QString &filter,
                      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) {
    OwnedProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                          QStringLiteral("--gtest_filter=") + filter});
    // A bound, never a measure: the child's own waits are bounded by the kit's constants.
    ASSERT_TRUE(child.waitForFinished(10 * kFramesWaitMs));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.toStdString();
}

} // namespace stelo::test
