#include "utils/media/media_reader_process.h"

#include "utils/file/bounded_read.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <unistd.h>

namespace stelo {
namespace {

const QString kProgramName = QStringLiteral("stelo_media_reader");
// How often the reader's memory is looked at while it runs.
constexpr int kPollMs = 10;
// The reader answers with a few texts; more is a reader gone wrong.
constexpr qint64 kMaxOutputBytes = 64 * 1024;

// The reader's resident memory, 0 when it cannot be read (the reader has just ended).
qint64 residentBytes(qint64 pid) {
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

MediaReaderRun stop(QProcess &process, const QString &reason) {
    process.kill();
    process.waitForFinished();
    return failed(QStringLiteral("the reader was stopped: ") + reason);
}

} // namespace

qint64 MediaReaderLimits::timeMsFor(qint64 fileSize) const {
    return baseMs + (fileSize >> 20) * msPerMiB;
}

QString MediaReader::programPath() const {
    return program.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + kProgramName
                             : program;
}

MediaReaderRun runMediaReader(const MediaReader &reader, const QStringList &arguments,
                              const MediaReaderLimits &limits, qint64 fileSize) {
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(reader.programPath(), arguments, QIODevice::ReadOnly);
    const qint64 timeMs = limits.timeMsFor(fileSize);
    if (!process.waitForStarted(static_cast<int>(timeMs))) {
        return failed(QStringLiteral("the reader %1 could not start: %2")
                          .arg(reader.programPath(), process.errorString()));
    }
    const QDeadlineTimer deadline(timeMs);
    while (!process.waitForFinished(kPollMs) && process.state() != QProcess::NotRunning) {
        if (residentBytes(process.processId()) > limits.memoryBytes) {
            return stop(process, QStringLiteral("it held more than %1 MiB").arg(limits.memoryBytes >> 20));
        }
        if (deadline.hasExpired()) {
            return stop(process, QStringLiteral("it took longer than %1 ms").arg(timeMs));
        }
        if (process.bytesAvailable() > kMaxOutputBytes) {
            return stop(process, QStringLiteral("it wrote more than %1 bytes").arg(kMaxOutputBytes));
        }
    }
    const QByteArray output = process.readAll();
    if (process.exitStatus() != QProcess::NormalExit) {
        return failed(QStringLiteral("the reader crashed"));
    }
    if (process.exitCode() != 0) {
        return failed(QString::fromUtf8(output.left(kMaxOutputBytes)));
    }
    return {true, output, {}};
}

} // namespace stelo
