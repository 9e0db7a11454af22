#include "utils/log/torrin_log_output.h"

#include "utils/windows/windows_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace stelo {
namespace {

std::mutex supportDirMutex;
QString supportDir; // empty until the lookup succeeded once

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

TorrinLogOutput::~TorrinLogOutput() = default;

void TorrinLogOutput::output(const QStringList &lines, const QDate &today) {
    for (const QString &line : lines) {
        console().log(spdlog::level::info, utf8(line));
    }
    console().flush();

    const QString folder = logFolder();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        return;
    }
    const QString path = folder + QLatin1Char('/') + fileName(today, m_threadName);
    if (m_keepFileOpen) {
        writeKeptOpen(path, lines);
    } else {
        appendEachLine(path, lines);
    }
}

void TorrinLogOutput::flush() {
    console().flush();
    if (m_file) {
        m_file->flush();
    }
}

void TorrinLogOutput::writeKeptOpen(const QString &path, const QStringList &lines) {
    // A new day gives a new path; a file removed under us is created again.
    if (!m_file || path != m_filePath || !QFileInfo::exists(path)) {
        auto logger = std::make_shared<spdlog::logger>(
            "file", std::make_shared<spdlog::sinks::basic_file_sink_st>(utf8(path), false));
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

// Each line is one synchronous append of its own (open, write, close), so lines of workers that
// share a file never mix; plain system calls keep it at three a line.
void TorrinLogOutput::appendEachLine(const QString &path, const QStringList &lines) {
    const QByteArray fileName = QFile::encodeName(path);
    for (const QString &line : lines) {
        const int fd = ::open(fileName.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) {
            throw std::runtime_error("cannot open log file " + utf8(path) + ": " + std::strerror(errno));
        }
        const QByteArray bytes = (stripAnsi(line) + QLatin1Char('\n')).toUtf8();
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t n =
                ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                const std::string reason = std::strerror(errno);
                ::close(fd);
                throw std::runtime_error("cannot write log file " + utf8(path) + ": " + reason);
            }
            written += n;
        }
        ::close(fd);
    }
}

QString TorrinLogOutput::fileName(const QDate &day, const QString &threadName) {
    const QString date = QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
    return threadName.isEmpty() ? date + QStringLiteral(".log")
                                : date + QLatin1Char('.') + threadName + QStringLiteral(".log");
}

QString TorrinLogOutput::stripAnsi(const QString &line) {
    QString out;
    out.reserve(line.size());
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (line[i] == QChar(0x1b) && i + 1 < size && line[i + 1] == QLatin1Char('[')) {
            qsizetype end = i + 2;
            while (end < size && isDigitOrSemicolon(line[end])) {
                ++end;
            }
            if (end < size && isAsciiLetter(line[end])) {
                i = end;
                continue;
            }
        }
        out += line[i];
    }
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

} // namespace stelo
