#include "utils/log/torrin_log_output.h"

#include "utils/windows/windows_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <spdlog/details/null_mutex.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stelo {
namespace {

std::mutex supportDirMutex;
QString supportDir; // empty until the lookup succeeded once
std::atomic<bool> filesShut{false};

// The lines arrive formatted; the console gets them as they are, shared by every thread.
spdlog::logger &console() {
    static auto *logger = [] {
        auto *created = new spdlog::logger("console", std::make_shared<spdlog::sinks::stdout_sink_mt>());
        created->set_pattern("%v");
        created->set_level(spdlog::level::trace);
        return created;
    }();
    return *logger;
}

std::string utf8(const QString &text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Every log file is opened close-on-exec: a program the application starts must not hold its logs.
int openLogFile(const QString &path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        throw std::runtime_error("cannot open log file " + utf8(path) + ": " + std::strerror(errno));
    }
    return fd;
}

// The system's compiled spdlog opens its file sink's file with a plain fopen "ab", without
// close-on-exec: this sink keeps the same appending stream, flushed when asked, on a descriptor
// opened by openLogFile.
class LogFileSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    explicit LogFileSink(const QString &path)
        : m_path(utf8(path)) {
        const int fd = openLogFile(path);
        m_file = ::fdopen(fd, "a");
        if (m_file == nullptr) {
            ::close(fd);
            fail("open");
        }
    }
    ~LogFileSink() override { std::fclose(m_file); }
    LogFileSink(const LogFileSink &) = delete;
    LogFileSink &operator=(const LogFileSink &) = delete;

protected:
    void sink_it_(const spdlog::details::log_msg &message) override {
        spdlog::memory_buf_t line;
        formatter_->format(message, line);
        if (std::fwrite(line.data(), 1, line.size(), m_file) != line.size()) {
            fail("write");
        }
    }

    void flush_() override {
        if (std::fflush(m_file) != 0) {
            fail("write");
        }
    }

private:
    [[noreturn]] void fail(const char *what) const {
        throw std::runtime_error(std::string("cannot ") + what + " log file " + m_path + ": " +
                                 std::strerror(errno));
    }

    std::string m_path;
    std::FILE *m_file = nullptr;
};

bool isDigitOrSemicolon(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(';');
}

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

} // namespace

TorrinLogOutput::TorrinLogOutput(bool keepFileOpen, QString threadName)
    : m_keepFileOpen(keepFileOpen)
    , m_threadName(std::move(threadName)) {}

TorrinLogOutput::~TorrinLogOutput() {
    try {
        writeHeld();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "log output failed: %s\n", error.what());
    }
    closeAppendFile();
}

void TorrinLogOutput::output(const QStringList &lines, const QDate &today) {
    if (!m_holding) {
        write(lines, today);
        return;
    }
    if (!m_held.isEmpty() && today != m_heldDay) {
        writeHeld();
    }
    m_held += lines;
    m_heldDay = today;
    for (const QString &line : lines) {
        m_heldBytes += line.size() + 1;
    }
    if (m_heldBytes >= heldBytesLimit) {
        writeHeld();
    }
}

void TorrinLogOutput::setHolding(bool holding) {
    m_holding = holding;
}

void TorrinLogOutput::writeHeld() {
    if (m_held.isEmpty()) {
        return;
    }
    const QStringList lines = std::exchange(m_held, {});
    m_heldBytes = 0;
    write(lines, m_heldDay);
}

void TorrinLogOutput::write(const QStringList &lines, const QDate &today) {
    // One message of all lines: the console sink writes each message out at once.
    console().log(spdlog::level::info, utf8(lines.join(QLatin1Char('\n'))));
    if (filesShut.load()) {
        m_unfiled.append({today, lines});
        return;
    }
    writeUnfiled();
    writeFile(lines, today);
}

void TorrinLogOutput::writeUnfiled() {
    for (const auto &[day, lines] : std::exchange(m_unfiled, {})) {
        writeFile(lines, day);
    }
}

void TorrinLogOutput::writeFile(const QStringList &lines, const QDate &today) {
    if (today != m_day) {
        m_day = today;
        m_dayFileName = fileName(today, m_threadName);
    }
    const QString path = logFolder() + QLatin1Char('/') + m_dayFileName;
    if (m_keepFileOpen) {
        writeKeptOpen(path, lines);
    } else {
        appendLines(path, lines);
    }
}

void TorrinLogOutput::flush() {
    writeHeld();
    if (!filesShut.load()) {
        writeUnfiled();
    }
    console().flush();
    if (m_file) {
        m_file->flush();
    }
}

void TorrinLogOutput::writeKeptOpen(const QString &path, const QStringList &lines) {
    // A new day gives a new path; a file removed under us is created again.
    if (!m_file || path != m_filePath || !QFileInfo::exists(path)) {
        m_file.reset();
        if (!makeFolderOf(path)) {
            return;
        }
        auto logger = std::make_shared<spdlog::logger>("file", std::make_shared<LogFileSink>(path));
        logger->set_pattern("%v");
        logger->set_level(spdlog::level::trace);
        m_file = std::move(logger);
        m_filePath = path;
    }
    for (const QString &line : lines) {
        m_file->log(spdlog::level::info, utf8(stripAnsi(line)));
    }
    // A buffered line would be lost at a crash or when the process ends.
    m_file->flush();
}

// The lines of one call reach the file in one append-mode write, so lines of threads that share
// a file never mix and nothing waits in the process for a later flush. The file stays open for
// the thread's next lines and is closed when the thread ends.
void TorrinLogOutput::appendLines(const QString &path, const QStringList &lines) {
    if (!openForAppend(path)) {
        return;
    }
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += (stripAnsi(line) + QLatin1Char('\n')).toUtf8();
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(m_fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const std::string reason = std::strerror(errno);
            closeAppendFile();
            throw std::runtime_error("cannot write log file " + utf8(path) + ": " + reason);
        }
        written += n;
    }
}

// A new day gives a new path; a file removed under us (no link left) is created again.
bool TorrinLogOutput::openForAppend(const QString &path) {
    if (m_fd >= 0 && path == m_filePath) {
        struct stat status {};
        if (::fstat(m_fd, &status) == 0 && status.st_nlink > 0) {
            return true;
        }
    }
    closeAppendFile();
    if (!makeFolderOf(path)) {
        return false;
    }
    m_fd = openLogFile(path);
    m_filePath = path;
    return true;
}

void TorrinLogOutput::closeAppendFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// A log folder that cannot be made leaves the lines on the console only.
bool TorrinLogOutput::makeFolderOf(const QString &path) {
    const QString folder = QFileInfo(path).path();
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

QString TorrinLogOutput::fileName(const QDate &day, const QString &threadName) {
    const QString date = QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
    return threadName.isEmpty() ? date + QStringLiteral(".log")
                                : date + QLatin1Char('.') + threadName + QStringLiteral(".log");
}

QString TorrinLogOutput::stripAnsi(const QString &line) {
    qsizetype escape = line.indexOf(QChar(0x1b));
    if (escape < 0) {
        return line;
    }
    QString out;
    out.reserve(line.size());
    qsizetype kept = 0;
    const qsizetype size = line.size();
    for (; escape >= 0; escape = line.indexOf(QChar(0x1b), escape + 1)) {
        if (escape + 1 >= size || line[escape + 1] != QLatin1Char('[')) {
            continue;
        }
        qsizetype end = escape + 2;
        while (end < size && isDigitOrSemicolon(line[end])) {
            ++end;
        }
        if (end < size && isAsciiLetter(line[end])) {
            out.append(line.constData() + kept, escape - kept);
            kept = end + 1;
            escape = end;
        }
    }
    out.append(line.constData() + kept, size - kept);
    return out;
}

QString TorrinLogOutput::logFolder() {
    std::lock_guard lock(supportDirMutex);
    if (supportDir.isEmpty()) {
        // Like the platform's own lookup, this makes sure the folder exists; when it cannot be
        // made, the lookup is tried again on the next line.
        const QString candidate = WindowsUtils::getApplicationSupportDir();
        if (QDir().mkpath(candidate)) {
            supportDir = candidate;
        }
    }
    if (!supportDir.isEmpty()) {
        return supportDir + QStringLiteral("/log");
    }
    return WindowsUtils::getOwnDataDir(QStringLiteral("log"));
}

void TorrinLogOutput::forgetApplicationSupportDir() {
    std::lock_guard lock(supportDirMutex);
    supportDir.clear();
}

void TorrinLogOutput::shutFiles() {
    filesShut.store(true);
}

void TorrinLogOutput::openFiles() {
    filesShut.store(false);
}

} // namespace stelo
