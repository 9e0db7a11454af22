#include "utils/media/media_reader_process.h"

#include "utils/file/bounded_read.h"
#include "win32/spawn_parts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace stelo {
namespace {

const QString kProgramName = QStringLiteral("stelo_media_reader");
// How often the reader's memory is looked at while it works.
constexpr int kPollMs = 10;
// The reader answers with a few texts; more is a reader gone wrong.
constexpr qint64 kMaxOutputBytes = 64 * 1024;
constexpr char kEndOfMessage = '\n';

// The reader's resident memory, 0 when it cannot be read (the reader has just ended).
qint64 residentBytes(pid_t pid) {
    const auto statm = readFileBounded(QStringLiteral("/proc/%1/statm").arg(pid), 4096);
    if (!statm) {
        return 0;
    }
    const QList<QByteArray> fields = statm->split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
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

// Waits for the reader that has ended or been killed; its status.
int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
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
    win32::SpawnActions actions;
    connectReader(actions, ends[1]);
    pid_t pid = -1;
    const int failure =
        ::posix_spawn(&pid, program.constData(), actions.get(), attributes.get(), arguments, environ);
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
        ::kill(m_pid, SIGKILL);
        reap(m_pid);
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
    int status = 0;
    if (m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        end();
    }
}

MediaReaderRun MediaReaderProcess::ended() {
    const int status = reap(m_pid);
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
    if (m_pid > 0 && residentBytes(m_pid) > m_limits.memoryBytes / 2) {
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
    for (;;) {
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
        if (residentBytes(m_pid) > m_limits.memoryBytes) {
            return stop(QStringLiteral("it held more than %1 MiB").arg(m_limits.memoryBytes >> 20));
        }
        if (deadline.hasExpired()) {
            return stop(QStringLiteral("it took longer than %1 ms").arg(timeMs));
        }
    }
}

int serveMediaReaderRequests(int channel, const std::function<MediaReaderRun(const QStringList &)> &answer) {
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
                return 0;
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
            return 1;
        }
    }
}

} // namespace stelo
