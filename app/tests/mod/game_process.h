#pragma once

// A real process standing for a game under Wine: argv[0] as Wine shows it, started in a working
// folder with WINEPREFIX set, holding a file open when one is given. It runs once the constructor
// returns and is killed when it goes.

#include "support/eventually.h"
#include "support/file_bytes.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace stelo::test {

class GameProcess {
public:
    GameProcess(const QString &prefix, const QString &argv0, const QString &workingDir,
                const QString &heldFile = QString()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WINEPREFIX"), prefix);
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(workingDir);
        const QString hold = heldFile.isEmpty() ? QString() : QStringLiteral("exec 3<\"$1\"; ");
        m_process.start(
            QStringLiteral("/bin/bash"),
            {QStringLiteral("-c"), hold + QStringLiteral("exec -a \"$0\" sleep 600"), argv0, heldFile});
        EXPECT_TRUE(m_process.waitForStarted(kFramesWaitMs));
        const QString cmdline = QStringLiteral("/proc/%1/cmdline").arg(m_process.processId());
        EXPECT_TRUE(eventually([&] { return fileBytes(cmdline).startsWith(argv0.toUtf8() + '\0'); }));
    }
    GameProcess(const GameProcess &) = delete;
    GameProcess &operator=(const GameProcess &) = delete;
    ~GameProcess() { end(); }

    // The game ends.
    void end() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kFramesWaitMs);
        }
    }

private:
    QProcess m_process;
};

} // namespace stelo::test
