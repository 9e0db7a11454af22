#include "utils/media/media_reader_process.h"

#include "win32/process_tree.h"
#include "win32/spawn_parts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace stelo {
namespace {

const QString kProgramName = QStringLiteral("stelo_media_reader");
// How often the reader's memory is looked at while it works.
constexpr int kPollMs = 10;
// Every tenth look takes in the processes the reader started: finding them reads a file for each
// thread of each process (a decoder runs a thread per core), where the reader alone is one read.
constexpr int kLooksPerGroupLook = 10;
// The reader answers with a few texts; more is a reader gone wrong.
constexpr qint64 kMaxOutputBytes = 64 * 1024;
constexpr char kEndOfMessage = '\n';

// The resident memory of the reader and of every process it started, 0 when it cannot be read
// (the reader has just ended).
qint64 groupResidentBytes(pid_t reader) {
    return static_cast<qint64>(win32::treeResidentBytes(reader));
}

MediaReaderRun failed(QString error) {
    return {false, {}, std::move(error)};
}

bool sendAll(int channel, const QByteArray &bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written =
            ::send(channel, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        sent += written;
    }
    return true;
}

// One message: a JSON array on one line (JSON escapes any line break inside a text).
QByteArray message(const QJsonArray &values) {
    return QJsonDocument(values).toJson(QJsonDocument::Compact) + kEndOfMessage;
}

// Waits for the reader to end and reaps it; its status. What the reader started is killed once the
// reader has ended and before it is reaped: until then the reader's pid is its group's number and
// no other's.
int reapWithGroup(pid_t reader) {
    siginfo_t ended{};
    while (::waitid(P_PID, static_cast<id_t>(reader), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    ::kill(-reader, SIGKILL);
    int status = 0;
    while (::waitpid(reader, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The reader's standard input and output are its end of the socket; what it writes elsewhere is
// dropped.
void connectReader(win32::SpawnActions &actions, int readerEnd) {
    posix_spawn_file_actions_adddup2(actions.get(), readerEnd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), readerEnd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
}

// The application has closed its end of the socket: it ended, or closed the reader. Nothing the
// reader started may outlive it: the reader leads its group and ends the group whole (a reader run
// by hand leads none and ends alone).
[[noreturn]] void endWithTheApplication() {
    if (::getpgrp() == ::getpid()) {
        ::kill(0, SIGKILL);
    }
    ::_exit(0);
}

// A reader caught in a damaged file reads no more requests: a thread of its own sees the end.
void watchTheApplication(int channel) {
    std::thread([channel] {
        pollfd closed{channel, POLLRDHUP, 0};
        while (::poll(&closed, 1, -1) < 0 && errno == EINTR) {
        }
        endWithTheApplication();
    }).detach();
}

} // namespace

qint64 MediaReaderLimits::timeMsFor(qint64 heldBytes) const {
    return std::min(baseMs + (std::max<qint64>(heldBytes, 0) >> 20) * msPerMiB, std::max(baseMs, maxMs));
}

QString MediaReader::programPath() const {
    return program.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + kProgramName
                             : program;
}

MediaReaderProcess::MediaReaderProcess(QString program, MediaReaderLimits limits)
    : m_program(std::move(program))
    , m_limits(limits) {}

MediaReaderProcess::~MediaReaderProcess() {
    end();
}

bool MediaReaderProcess::start(QString &error) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = QStringLiteral("no socket for the reader: ") + qt_error_string(errno);
        return false;
    }
    const QByteArray program = QFile::encodeName(m_program);
    char *const arguments[] = {const_cast<char *>(program.constData()), nullptr};
    win32::SpawnAttributes attributes;
    attributes.ownGroup();
    win32::SpawnActions actions;
    connectReader(actions, ends[1]);
    pid_t pid = -1;
    const int failure = win32::spawnProgram(pid, program.constData(), win32::ProgramLookup::Exact, actions,
                                            attributes, arguments, environ);
    ::close(ends[1]);
    if (failure != 0) {
        ::close(ends[0]);
        error = QStringLiteral("the reader %1 could not start: %2").arg(m_program, qt_error_string(failure));
        return false;
    }
    m_pid = pid;
    m_channel = ends[0];
    return true;
}

void MediaReaderProcess::end() {
    if (m_channel >= 0) {
        ::close(m_channel);
        m_channel = -1;
    }
    if (m_pid > 0) {
        ::kill(-m_pid, SIGKILL);
        reapWithGroup(m_pid);
        m_pid = -1;
    }
}

void MediaReaderProcess::close() {
    const std::lock_guard lock(m_mutex);
    end();
}

MediaReaderRun MediaReaderProcess::stop(const QString &reason) {
    end();
    return failed(QStringLiteral("the reader was stopped: ") + reason);
}

void MediaReaderProcess::dropIfEnded() {
    siginfo_t ended{};
    if (m_pid > 0 && ::waitid(P_PID, static_cast<id_t>(m_pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid == m_pid) {
        end();
    }
}

MediaReaderRun MediaReaderProcess::ended() {
    const int status = reapWithGroup(m_pid);
    m_pid = -1;
    end();
    return failed(WIFSIGNALED(status) ? QStringLiteral("the reader crashed")
                                      : QStringLiteral("the reader ended without an answer"));
}

MediaReaderRun MediaReaderProcess::ask(const QStringList &arguments, qint64 heldBytes) {
    const std::lock_guard lock(m_mutex);
    const qint64 timeMs = m_limits.timeMsFor(heldBytes);
    QString error;
    dropIfEnded();
    if (m_pid < 0 && !start(error)) {
        return failed(error);
    }
    MediaReaderRun run = awaitAnswer(message(QJsonArray::fromStringList(arguments)), timeMs);
    // What a reader keeps after a file is no headroom for the next one.
    if (m_pid > 0 && groupResidentBytes(m_pid) > m_limits.memoryBytes / 2) {
        end();
    }
    return run;
}

MediaReaderRun MediaReaderProcess::awaitAnswer(const QByteArray &request, qint64 timeMs) {
    const QDeadlineTimer deadline(timeMs);
    if (!sendAll(m_channel, request)) {
        return ended();
    }
    QByteArray answer;
    for (int look = 1;; ++look) {
        pollfd ready{m_channel, POLLIN, 0};
        if (::poll(&ready, 1, kPollMs) > 0) {
            char bytes[4096];
            const ssize_t read = ::recv(m_channel, bytes, sizeof bytes, MSG_DONTWAIT);
            if (read == 0 || (read < 0 && errno != EINTR && errno != EAGAIN)) {
                return ended();
            }
            answer.append(bytes, std::max<ssize_t>(read, 0));
        }
        const qsizetype lineEnd = answer.indexOf(kEndOfMessage);
        if (lineEnd >= 0) {
            const QJsonArray values = QJsonDocument::fromJson(answer.left(lineEnd)).array();
            if (values.size() != 2 || !values.at(0).isBool() || lineEnd + 1 != answer.size()) {
                return stop(QStringLiteral("its answer could not be read"));
            }
            const QString text = values.at(1).toString();
            return values.at(0).toBool() ? MediaReaderRun{true, text.toUtf8(), {}} : failed(text);
        }
        if (answer.size() > kMaxOutputBytes) {
            return stop(QStringLiteral("it wrote more than %1 bytes").arg(kMaxOutputBytes));
        }
        const qint64 held = look % kLooksPerGroupLook == 0 ? groupResidentBytes(m_pid)
                                                           : static_cast<qint64>(win32::residentBytes(m_pid));
        if (held > m_limits.memoryBytes) {
            return stop(QStringLiteral("it held more than %1 MiB").arg(m_limits.memoryBytes >> 20));
        }
        if (deadline.hasExpired()) {
            return stop(QStringLiteral("it took longer than %1 ms").arg(timeMs));
        }
    }
}

void serveMediaReaderRequests(int channel, const std::function<MediaReaderRun(const QStringList &)> &answer) {
    // A process a library starts stays below the reader even when the process between them ends,
    // where the application's memory limit counts it.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    watchTheApplication(channel);
    QByteArray received;
    for (;;) {
        const qsizetype lineEnd = received.indexOf(kEndOfMessage);
        if (lineEnd < 0) {
            char bytes[4096];
            const ssize_t read = ::recv(channel, bytes, sizeof bytes, 0);
            if (read < 0 && errno == EINTR) {
                continue;
            }
            if (read <= 0) {
                endWithTheApplication();
            }
            received.append(bytes, read);
            continue;
        }
        QStringList arguments;
        for (const QJsonValue &value : QJsonDocument::fromJson(received.left(lineEnd)).array()) {
            arguments << value.toString();
        }
        received.remove(0, lineEnd + 1);
        const MediaReaderRun run = answer(arguments);
        if (!sendAll(channel,
                     message({run.succeeded, run.succeeded ? QString::fromUtf8(run.output) : run.error}))) {
            endWithTheApplication();
        }
    }
}

} // namespace stelo
