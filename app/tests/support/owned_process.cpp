#include "support/owned_process.h"

#include "support/eventually.h"
#include "support/no_session_bus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <atomic>
#include <fstream>
#include <string>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace stelo::test {
namespace {

constexpr char kMarkVariable[] = "STELO_TEST_OWNER";

// The marks a process was started with: the owners it was started under, the outermost first
// (a child test's owned process carries its parent test's mark too). None for a process that has
// ended (a zombie's environment is gone) or that is not ours to read.
QStringList marksOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string prefix = std::string(kMarkVariable) + '=';
    for (std::string entry; std::getline(file, entry, '\0');) {
        if (entry.rfind(prefix, 0) == 0) {
            return QString::fromStdString(entry.substr(prefix.size())).split(QLatin1Char(':'));
        }
    }
    return {};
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
    // Added to an inherited mark, so that the owner of this test's own process finds it too.
    const QString inherited = environment.value(QString::fromLatin1(kMarkVariable));
    environment.insert(QString::fromLatin1(kMarkVariable),
                       inherited.isEmpty() ? m_mark : inherited + QLatin1Char(':') + m_mark);
    withNoSessionBusUnlessNamed(environment);
    setProcessEnvironment(environment);
}

std::vector<pid_t> OwnedProcess::processes() const {
    const pid_t self = ::getpid();
    std::vector<pid_t> found;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = name.toInt(&number);
        if (number && pid != self && marksOf(pid).contains(m_mark)) {
            found.push_back(pid);
        }
    }
    return found;
}

// Through a descriptor of the process, checked for the mark once it is held: a pid found in the
// listing may have ended and been given to another process since. (The system calls are made
// directly: this C library's header declares their wrappers without C linkage.)
void OwnedProcess::killMarked(pid_t pid) const {
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) {
        return;
    }
    if (marksOf(pid).contains(m_mark)) {
        ::syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0);
    }
    ::close(process);
}

bool OwnedProcess::endAll() {
    const QDeadlineTimer deadline(kFramesWaitMs);
    bool ended = false;
    while (!ended && !deadline.hasExpired()) {
        const std::vector<pid_t> alive = processes();
        for (const pid_t pid : alive) {
            killMarked(pid);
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
