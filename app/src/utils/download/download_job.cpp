#include "utils/download/download_job.h"

#include "utils/download/download_log_tag.h"
#include "utils/download/partial_download.h"
#include "utils/log/fe_log.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace stelo {
namespace {

// The reply keeps no more than this in memory: the download thread writes it out first.
constexpr qint64 kReadBuffer = 1 << 20;
// Progress is reported in steps of at least this.
constexpr double kProgressStep = 0.001;

struct ContentRange {
    qint64 start = -1;
    qint64 total = -1;
};

// "bytes <start>-<end>/<total>"; total -1 when "*".
ContentRange parseContentRange(const QByteArray &header) {
    static const QRegularExpression form(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
    const auto match = form.match(QString::fromLatin1(header.trimmed()));
    if (!match.hasMatch()) {
        return {};
    }
    return {match.captured(1).toLongLong(),
            match.captured(3) == QLatin1String("*") ? -1 : match.captured(3).toLongLong()};
}

} // namespace

DownloadJob::DownloadJob(QNetworkAccessManager *network, DownloadTask task, DownloadOptions options,
                         bool resume, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_task(std::move(task))
    , m_options(options)
    , m_resume(resume)
    , m_retriesLeft(qMax(0, m_task.retries)) {
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &DownloadJob::send);
}

void DownloadJob::start() {
    if (!m_resume) {
        PartialDownload::remove(m_task.directory, m_task.filename);
    }
    send();
}

void DownloadJob::send() {
    m_headersSeen = false;
    m_pausing = false;
    m_total = -1;
    QNetworkRequest request{QUrl(m_task.url)};
    request.setTransferTimeout(static_cast<int>(m_options.transferTimeout.count()));
    qint64 have = 0;
    if (m_resume) {
        if (const auto kept = PartialDownload::read(m_task.directory, m_task.filename, m_task.url)) {
            have = QFileInfo(PartialDownload::partPath(m_task.directory, m_task.filename)).size();
            if (have > 0) {
                request.setRawHeader("Range", "bytes=" + QByteArray::number(have) + '-');
                request.setRawHeader("If-Range", kept->validator.toUtf8());
            }
        }
    }
    log.d(kFileDownloaderTag,
          QStringLiteral("download %1 from %2, continuing at %3").arg(m_task.taskId, m_task.url).arg(have));
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(kReadBuffer);
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadJob::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &DownloadJob::onFinished);
    emit statusChanged(m_task.taskId, DownloadTaskStatus::running);
}

bool DownloadJob::openPart(bool append) {
    m_part.setFileName(PartialDownload::partPath(m_task.directory, m_task.filename));
    const auto mode = QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate);
    if (!m_part.open(mode)) {
        m_failure = m_part.errorString();
        m_failedHere = true;
        return false;
    }
    return true;
}

bool DownloadJob::onHeaders() {
    m_headersSeen = true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 206) {
        const ContentRange range = parseContentRange(m_reply->rawHeader("Content-Range"));
        const qint64 have = QFileInfo(PartialDownload::partPath(m_task.directory, m_task.filename)).size();
        if (range.start != have) {
            m_failure = QStringLiteral("the server sent another range than asked for");
            return false;
        }
        m_total = range.total;
        return openPart(true);
    }
    if (status != 200) {
        return false;
    }
    // A whole file: what was kept (if anything) belongs to another version of it.
    m_total = m_reply->header(QNetworkRequest::ContentLengthHeader).isValid()
                  ? m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
                  : -1;
    QByteArray validator = m_reply->rawHeader("ETag");
    if (validator.isEmpty()) {
        validator = m_reply->rawHeader("Last-Modified");
    }
    PartialDownload::remove(m_task.directory, m_task.filename);
    if (!validator.isEmpty()) {
        PartialDownload{m_task.url, QString::fromLatin1(validator)}.write(m_task.directory, m_task.filename);
    }
    return openPart(false);
}

void DownloadJob::onReadyRead() {
    if (!m_reply) {
        return;
    }
    if (!m_headersSeen) {
        onHeaders();
    }
    // The body of an error reply is not the file.
    const QByteArray data = m_reply->readAll();
    if (!m_part.isOpen()) {
        return;
    }
    if (m_part.write(data) != data.size()) {
        m_failure = m_part.errorString();
        m_failedHere = true;
        m_reply->abort();
        return;
    }
    reportProgress(false);
}

void DownloadJob::reportProgress(bool force) {
    if (m_total <= 0) {
        return;
    }
    const double fraction = qMin(1.0, double(m_part.pos()) / double(m_total));
    if (force || fraction - m_reported >= kProgressStep) {
        m_reported = fraction;
        emit progressChanged(m_task.taskId, fraction);
    }
}

void DownloadJob::onFinished() {
    QNetworkReply *reply = m_reply;
    if (!reply) {
        return;
    }
    m_reply = nullptr;
    reply->deleteLater();
    if (m_abandoned) {
        return;
    }
    if (!m_headersSeen) {
        onHeaders();
    }
    if (m_part.isOpen()) {
        const QByteArray rest = reply->readAll();
        if (m_part.write(rest) != rest.size()) {
            m_failure = m_part.errorString();
            m_failedHere = true;
        }
        m_part.close();
    }
    if (m_failedHere) {
        log.w(kFileDownloaderTag, QStringLiteral("download %1 failed: %2").arg(m_task.taskId, m_failure));
        end(DownloadTaskStatus::failed);
        return;
    }
    if (m_pausing) {
        end(DownloadTaskStatus::paused);
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 404 || status == 410) {
        PartialDownload::remove(m_task.directory, m_task.filename);
        end(DownloadTaskStatus::notFound);
        return;
    }
    if (status == 416 || !m_failure.isEmpty()) {
        // What was kept does not fit the file on the server any more.
        PartialDownload::remove(m_task.directory, m_task.filename);
        m_resume = false;
    }
    if (reply->error() != QNetworkReply::NoError || (status != 200 && status != 206) ||
        !m_failure.isEmpty()) {
        retryOrFail(m_failure.isEmpty() ? QStringLiteral("HTTP %1, %2").arg(status).arg(reply->errorString())
                                        : m_failure);
        return;
    }
    if (!complete()) {
        retryOrFail(QStringLiteral("incomplete file"));
    }
}

bool DownloadJob::complete() {
    const QString part = PartialDownload::partPath(m_task.directory, m_task.filename);
    const qint64 size = QFileInfo(part).size();
    if (m_total >= 0 && size != m_total) {
        return false;
    }
    const QString target = m_task.directory + QLatin1Char('/') + m_task.filename;
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        m_failure = QStringLiteral("cannot rename to ") + target;
        m_failedHere = true;
        log.w(kFileDownloaderTag, QStringLiteral("download %1 failed: %2").arg(m_task.taskId, m_failure));
        end(DownloadTaskStatus::failed);
        return true;
    }
    QFile::remove(PartialDownload::metaPath(m_task.directory, m_task.filename));
    emit progressChanged(m_task.taskId, 1.0);
    end(DownloadTaskStatus::complete);
    return true;
}

void DownloadJob::retryOrFail(const QString &reason) {
    m_failure.clear();
    if (m_retriesLeft == 0) {
        log.w(kFileDownloaderTag, QStringLiteral("download %1 failed: %2").arg(m_task.taskId, reason));
        end(DownloadTaskStatus::failed);
        return;
    }
    --m_retriesLeft;
    const auto delay = m_options.retryDelay * (1 << m_retriesDone++);
    log.w(kFileDownloaderTag, QStringLiteral("download %1 attempt failed (%2), again in %3 ms")
                                  .arg(m_task.taskId, reason)
                                  .arg(delay.count()));
    m_resume = m_resume || QFile::exists(PartialDownload::metaPath(m_task.directory, m_task.filename));
    emit statusChanged(m_task.taskId, DownloadTaskStatus::waitingToRetry);
    m_retryTimer.start(delay);
}

void DownloadJob::pause() {
    if (m_retryTimer.isActive()) {
        m_retryTimer.stop();
        end(DownloadTaskStatus::paused);
        return;
    }
    if (m_reply) {
        m_pausing = true;
        m_reply->abort();
    }
}

void DownloadJob::abandon() {
    m_abandoned = true;
    m_retryTimer.stop();
    if (m_reply) {
        m_reply->abort();
    }
    m_part.close();
}

void DownloadJob::end(DownloadTaskStatus status) {
    emit statusChanged(m_task.taskId, status);
    emit ended(m_task.taskId);
}

} // namespace stelo
