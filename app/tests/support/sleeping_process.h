#pragma once

// A real process that sleeps until the test ends it, standing for an installer or a game that
// works in a folder: started in a working folder, optionally with the argv[0] Wine would show, in
// a Wine prefix of its own, and holding a file open. It runs once the constructor returns.

#include "support/eventually.h"
#include "support/file_bytes.h"
#include "support/owned_process.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace stelo::test {

class SleepingProcess {
public:
    struct Options {
        QString workingDir;
        // argv[0] ("" keeps the program's own).
        QString argv0{};
        // WINEPREFIX of the process ("" inherits this one's).
        QString winePrefix{};
        // A file held open ("" holds none).
        QString heldFile{};
    };

    explicit SleepingProcess(const Options &options) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!options.winePrefix.isEmpty()) {
            environment.insert(QStringLiteral("WINEPREFIX"), options.winePrefix);
        }
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(options.workingDir);
        const QString argv0 = options.argv0.isEmpty() ? QStringLiteral("sleep") : options.argv0;
        const QString hold = options.heldFile.isEmpty() ? QString() : QStringLiteral("exec 3<\"$1\"; ");
        m_process.start(QStringLiteral("/bin/bash"),
                        {QStringLiteral("-c"), hold + QStringLiteral("exec -a \"$0\" sleep 600"), argv0,
                         options.heldFile});
        EXPECT_TRUE(m_process.waitForStarted(kFramesWaitMs)) << m_process.errorString().toStdString();
        // Running as the sleeper, not the shell that starts it.
        const QString cmdline = QStringLiteral("/proc/%1/cmdline").arg(m_process.processId());
        EXPECT_TRUE(eventually([&] { return fileBytes(cmdline).startsWith(argv0.toUtf8() + '\0'); }));
    }
    SleepingProcess(const SleepingProcess &) = delete;
    SleepingProcess &operator=(const SleepingProcess &) = delete;
    ~SleepingProcess() { end(); }

    void end() { m_process.endAll(); }

private:
    OwnedProcess m_process;
};

} // namespace stelo::test
