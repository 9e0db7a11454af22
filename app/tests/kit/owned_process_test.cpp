// The kit's owned process: a program a test starts ends with everything it started, a helper it
// forked and a daemon that left its process group and session alike, and it meets no session bus.

#include "support/eventually.h"
#include "support/file_bytes.h"
#include "support/no_session_bus.h"
#include "support/owned_process.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <signal.h>
#include <sys/types.h>
#include <vector>

namespace stelo {
namespace {

// A process by its id and its start time, so that an id used again is not taken for it.
struct Seen {
    pid_t pid;
    QByteArray start;
};

// The start time (field 22) of /proc/<pid>/stat and the state (field 3); empty when it has gone.
std::pair<QByteArray, char> statOf(pid_t pid) {
    const QByteArray stat = test::fileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    // The command name in parentheses may hold spaces: fields count from its closing one.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) {
        return {};
    }
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 19 ? std::pair{fields[19], fields[0].at(0)} : std::pair<QByteArray, char>{};
}

// Still running: there, the same process, and neither a zombie waiting for its parent nor dead
// and being taken away.
bool running(const Seen &seen) {
    const auto [start, state] = statOf(seen.pid);
    return start == seen.start && state != 'Z' && state != 'X';
}

// Whether every process is a sleep by now: the shells between have forked, run their programs and
// gone.
bool allSleep(const std::vector<pid_t> &pids) {
    return std::all_of(pids.begin(), pids.end(), [](pid_t pid) {
        return test::fileBytes(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed() == "sleep";
    });
}

std::vector<Seen> seen(const std::vector<pid_t> &pids) {
    std::vector<Seen> result;
    for (const pid_t pid : pids) {
        result.push_back({pid, statOf(pid).first});
    }
    return result;
}

// A program that forks a helper and a daemon (double-forked, in a session of its own, orphaned)
// and then runs on itself: three processes once it is up.
const QString kForkingProgram = QStringLiteral("sleep 600 & (setsid sleep 600 &); exec sleep 600");

TEST(OwnedProcessTest, EndingItEndsAllThatItsProgramStartedWhereverThoseWent) {
    const struct {
        const char *name;
        bool stopped;
        bool destroyed;
    } cases[] = {
        {"ended", false, false},
        {"ended while stopped", true, false},
        {"destroyed", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto program = std::make_unique<test::OwnedProcess>();
        program->start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), kForkingProgram});
        ASSERT_TRUE(program->waitForStarted(test::kFramesWaitMs));
        ASSERT_TRUE(test::eventually([&] {
            const std::vector<pid_t> processes = program->processes();
            return processes.size() == 3 && allSleep(processes);
        }));
        const std::vector<Seen> started = seen(program->processes());
        if (c.stopped) {
            for (const Seen &process : started) {
                ASSERT_EQ(::kill(process.pid, SIGSTOP), 0);
            }
        }

        if (c.destroyed) {
            program.reset();
        } else {
            EXPECT_TRUE(program->endAll());
            EXPECT_EQ(program->state(), QProcess::NotRunning);
        }
        for (const Seen &process : started) {
            EXPECT_FALSE(running(process)) << "process " << process.pid << " still runs";
        }
    }
}

// Before its first start an owned process has nothing to end, even while a program runs with no
// environment at all, from which no look can read marks.
TEST(OwnedProcessTest, OneNeverStartedHasNothingToEndBesideAProgramWithoutEnvironment) {
    QProcess bare;
    bare.start(QStringLiteral("/usr/bin/env"),
               {QStringLiteral("-i"), QStringLiteral("/bin/sleep"), QStringLiteral("600")});
    ASSERT_TRUE(bare.waitForStarted(test::kFramesWaitMs));
    ASSERT_TRUE(test::eventually([&] {
        return test::fileBytes(QStringLiteral("/proc/%1/comm").arg(bare.processId())).trimmed() == "sleep";
    }));
    test::OwnedProcess never;
    EXPECT_TRUE(never.processes().empty());
    EXPECT_TRUE(never.endAll());
    bare.kill();
    bare.waitForFinished(test::kFramesWaitMs);
}

// A child test's own owned process, started under the parent test's mark, is the parent's too:
// a child that aborts or hangs leaves nothing of its own running once the parent ends it.
TEST(OwnedProcessTest, WhatAnOwnedProgramStartsUnderItsOwnOwnerIsEndedWithIt) {
    test::OwnedProcess parent;
    parent.start(QStringLiteral("/bin/bash"),
                 {QStringLiteral("-c"), QStringLiteral("printf %s \"$STELO_TEST_OWNER\"; exec sleep 600")});
    ASSERT_TRUE(parent.waitForReadyRead(test::kFramesWaitMs));
    const QString parentMark = QString::fromUtf8(parent.readAllStandardOutput());
    ASSERT_FALSE(parentMark.isEmpty());

    auto child = std::make_unique<test::OwnedProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STELO_TEST_OWNER"), parentMark);
    child->setProcessEnvironment(environment);
    child->start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(child->waitForStarted(test::kFramesWaitMs));
    const std::vector<Seen> started = seen({static_cast<pid_t>(child->processId())});
    ASSERT_TRUE(test::eventually([&] { return parent.processes().size() == 2; }));

    EXPECT_TRUE(parent.endAll());
    EXPECT_FALSE(running(started.front()));
    child.reset();
}

TEST(OwnedProcessTest, ItsProgramMeetsNoSessionBusUnlessOneIsNamed) {
    for (const QString &named : {QString(), QStringLiteral("unix:path=/run/a-test-bus")}) {
        test::OwnedProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QString::fromLatin1(test::kSessionBusVariable));
        if (!named.isEmpty()) {
            environment.insert(QString::fromLatin1(test::kSessionBusVariable), named);
        }
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral("/bin/bash"),
                      {QStringLiteral("-c"), QStringLiteral("printf %s \"$DBUS_SESSION_BUS_ADDRESS\"")});
        ASSERT_TRUE(program.waitForFinished(test::kFramesWaitMs));
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()),
                  named.isEmpty() ? QString::fromLatin1(test::kNoSessionBus) : named);
    }
}

} // namespace
} // namespace stelo
