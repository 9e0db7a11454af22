#include "support/owned_process.h"

#include "support/eventually.h"
#include "support/no_session_bus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>

#include <signal.h>
#include <unistd.h>

namespace stelo::test {
namespace {

constexpr char kMarkVariable[] = "STELO_TEST_OWNER";

// The environment a process was started with, each entry followed by its NUL; empty for one that
// has ended (a zombie's is gone) or that is not ours to read.
std::string environmentOf(const QString &pid) {
    std::ifstream file("/proc/" + pid.toStdString() + "/environ", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

OwnedProcess::OwnedProcess() {
    static std::atomic<int> count{0};
    m_mark = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++count);
}

OwnedProcess::~OwnedProcess() {
    endAll();
}

void OwnedProcess::start(const QString &program, const QStringList &arguments, OpenMode mode) {
    mark();
    QProcess::start(program, arguments, mode);
}

void OwnedProcess::start(OpenMode mode) {
    mark();
    QProcess::start(mode);
}

void OwnedProcess::mark() {
    QProcessEnvironment environment = processEnvironment();
    if (environment.isEmpty()) {
        environment = QProcessEnvironment::systemEnvironment();
    }
    environment.insert(QString::fromLatin1(kMarkVariable), m_mark);
    withNoSessionBusUnlessNamed(environment);
    setProcessEnvironment(environment);
}

std::vector<pid_t> OwnedProcess::processes() const {
    // Whole entries only: one mark is not the start of another.
    const std::string entry = std::string(1, '\0') + kMarkVariable + '=' + m_mark.toStdString() + '\0';
    const pid_t self = ::getpid();
    std::vector<pid_t> found;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = name.toInt(&number);
        if (number && pid != self &&
            (std::string(1, '\0') + environmentOf(name)).find(entry) != std::string::npos) {
            found.push_back(pid);
        }
    }
    return found;
}

bool OwnedProcess::endAll() {
    const QDeadlineTimer deadline(kFramesWaitMs);
    bool ended = false;
    while (!ended && !deadline.hasExpired()) {
        const std::vector<pid_t> alive = processes();
        for (const pid_t pid : alive) {
            ::kill(pid, SIGKILL);
        }
        ended = alive.empty();
        if (!ended) {
            QThread::msleep(10);
        }
    }
    // The program itself, this process's child, is reaped here.
    if (state() != NotRunning) {
        waitForFinished(kFramesWaitMs);
    }
    return ended;
}

} // namespace stelo::test
