#pragma once

// A program a test starts (the built application, this test program again as a child, a stand-in,
// a server of the kit) together with everything it starts in turn. Each of those processes carries
// the object's mark in its environment, which a fork and an exec keep whatever becomes of the
// process's parent, group or session (a helper it forked, a daemon that left both), so that the
// object ends them all when it is ended or destroyed: nothing of a test runs on after it.
// A program that replaces its environment wholesale drops the mark: none of ours does.
//
// It also starts the program with no session bus unless its environment names one (the kit's
// mains run every test so, see no_session_bus.h).

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <limits>
#include <vector>

namespace stelo::test {

class OwnedProcess : public QProcess {
public:
    OwnedProcess();
    ~OwnedProcess() override;
    OwnedProcess(const OwnedProcess &) = delete;
    OwnedProcess &operator=(const OwnedProcess &) = delete;

    // QProcess's starts, the program and all it starts marked as this object's.
    void start(const QString &program, const QStringList &arguments = {}, OpenMode mode = ReadWrite);
    void start(OpenMode mode = ReadWrite);

    // The processes alive now that carry the mark: the program and what it started.
    std::vector<pid_t> processes() const;

    // Kills every process that carries the mark, a stopped one too, and what they start meanwhile;
    // true once none is left, false when one still lives after the kit's minute.
    bool endAll();

private:
    void mark();
    // The processes that carry the mark; whole is false when a process's marks could not be read
    // for now (between the two halves of an exec, or on its way out).
    std::vector<pid_t> scan(bool &whole) const;
    int killMarked(pid_t pid) const;

    QString m_mark;
    // When the program was last started, in clock ticks since boot; never, before its first start.
    long long m_markedAt = std::numeric_limits<long long>::max();
};

} // namespace stelo::test
