#include "support/owned_process.h"

#include "support/eventually.h"
#include "support/no_session_bus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace stelo::test {
namespace {

constexpr char kMarkVariable[] = "STELO_TEST_OWNER";

// A process that runs (not a zombie, not a kernel thread) and was started at or after the clock
// tick `since`: one whose environment reads empty is between the two halves of an exec, or on its
// way out, for a moment. (Some programs, the first process among them, run with no environment at
// all; those started before the owner's program are none of its.)
bool runsWithoutEnvironmentForNow(pid_t pid, long long since) {
    constexpr long long kKernelThread = 0x00200000; // PF_KTHREAD
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return false;
    }
    // After the name: the state, then numbers; the flags are the seventh field, the start time
    // (clock ticks since boot) the twentieth.
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    std::vector<long long> numbers(19);
    fields >> state;
    for (long long &number : numbers) {
        fields >> number;
    }
    return fields && state != 'Z' && state != 'X' && (numbers[5] & kKernelThread) == 0 &&
           numbers[18] >= since;
}

// Clock ticks since boot, as process start times count them.
long long ticksSinceBoot() {
    std::ifstream file("/proc/uptime");
    double seconds = 0;
    file >> seconds;
    return static_cast<long long>(seconds * static_cast<double>(::sysconf(_SC_CLK_TCK)));
}

// The marks a process was started with: the owners it was started under, the outermost first
// (a child test's owned process carries its parent test's mark too). None for a process that has
// ended (a zombie's environment is gone) or that is not ours to read; not known yet (nullopt) for
// a running one whose environment reads empty for now.
std::optional<QStringList> marksOf(pid_t pid, long long since) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    if (!file.is_open()) {
        return QStringList();
    }
    const std::string prefix = std::string(kMarkVariable) + '=';
    bool empty = true;
    for (std::string entry; std::getline(file, entry, '\0');) {
        empty = false;
        if (entry.rfind(prefix, 0) == 0) {
            return QString::fromStdString(entry.substr(prefix.size())).split(QLatin1Char(':'));
        }
    }
    if (empty && runsWithoutEnvironmentForNow(pid, since)) {
        return std::nullopt;
    }
    return QStringList();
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
    // A tick early: the uptime and the start times are rounded apart.
    m_markedAt = ticksSinceBoot() - 1;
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
    bool whole = true;
    return scan(whole);
}

std::vector<pid_t> OwnedProcess::scan(bool &whole) const {
    const pid_t self = ::getpid();
    std::vector<pid_t> found;
    whole = true;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = name.toInt(&number);
        if (!number || pid == self) {
            continue;
        }
        const std::optional<QStringList> marks = marksOf(pid, m_markedAt);
        if (!marks) {
            whole = false;
        } else if (marks->contains(m_mark)) {
            found.push_back(pid);
        }
    }
    return found;
}

// Through a descriptor of the process, checked for the mark once it is held: a pid found in the
// listing may have ended and been given to another process since. (The system calls are made
// directly: this C library's header declares their wrappers without C linkage.) Returns that
// descriptor once the process was killed, to wait on for its end, else -1.
int OwnedProcess::killMarked(pid_t pid) const {
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) {
        return -1;
    }
    if (const std::optional<QStringList> marks = marksOf(pid, m_markedAt);
        marks && marks->contains(m_mark) &&
        ::syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0) == 0) {
        return process;
    }
    ::close(process);
    return -1;
}

bool OwnedProcess::endAll() {
    const QDeadlineTimer deadline(kFramesWaitMs);
    bool ended = false;
    while (!ended && !deadline.hasExpired()) {
        bool whole = true;
        const std::vector<pid_t> alive = scan(whole);
        std::vector<int> killed;
        for (const pid_t pid : alive) {
            if (const int process = killMarked(pid); process >= 0) {
                killed.push_back(process);
            }
        }
        // A process on its way out gives up its memory, and with it the environment that shows
        // its mark, before it has ended: each one killed is waited for until it has.
        for (const int process : killed) {
            pollfd end{process, POLLIN, 0};
            while (::poll(&end, 1, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0))) < 0 &&
                   errno == EINTR) {
            }
            ::close(process);
        }
        // A process whose marks could not be read yet may be one of ours: the next look tells.
        ended = alive.empty() && whole;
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
