/*
 * Streams an HTTP GET body into a file through Sink, which writes each chunk as it arrives, adds
 * it to an MD5 hash and counts the bytes. The Sink is shared between the readyRead handler and the
 * coroutine. Once the reply finishes, the coroutine takes the last buffered bytes and asks
 * replyError for the first failure. It then flushes and closes the file, and removes it on any
 * error. renameReplacing and progressPercent are small helpers for moving a finished file into
 * place and printing progress.
 */
#include "utils/http/file_download.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>

#include <filesystem>
#include <memory>
#include <system_error>

namespace stelo {
namespace {

struct Sink {
    QFile file;
    QCryptographicHash hash{QCryptographicHash::Md5};
    QString writeError;
    // Bytes handed to the file so far; replyError compares this with Content-Length.
    qint64 written = 0;

    explicit Sink(const QString &path)
        : file(path) {}

    void take(QNetworkReply *reply) {
        const QByteArray chunk = reply->readAll();
        // Once a write has failed, later chunks are dropped, so the hash and the count stop at the
        // failure.
        if (chunk.isEmpty() || !writeError.isEmpty()) {
            return;
        }
        hash.addData(chunk);
        written += chunk.size();
        if (file.write(chunk) != chunk.size()) {
            writeError = file.errorString();
            // Aborting finishes the reply with a cancel error, but replyError checks writeError
            // first, so the reported cause stays the disk.
            reply->abort();
        }
    }
};

// Checks in a fixed order and returns the first failure: write error, network error, status
// outside 2xx, then length. Returns an empty string when all pass. A missing status reads as 0 and
// gives "status code 0".
QString replyError(QNetworkReply *reply, const Sink &sink) {
    if (!sink.writeError.isEmpty()) {
        return QStringLiteral("cannot write the file: ") + sink.writeError;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError) {
        return reply->errorString();
    }
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299) {
        return QStringLiteral("status code %1").arg(status.toInt());
    }
    // A connection that closes early must not pass for the end of the body.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Example: a Content-Length of 1000 with 600 bytes written gives "600 of 1000 bytes arrived".
    // Without the header, no length check is made.
    if (length.isValid() && length.toLongLong() != sink.written) {
        return QStringLiteral("%1 of %2 bytes arrived").arg(sink.written).arg(length.toLongLong());
    }
    return QString();
}

} // namespace

QCoro::Task<FileDownloadResult> downloadToFile(QNetworkAccessManager *network, QUrl url, QString path,
                                               FileDownloadOptions options) {
    auto sink = std::make_shared<Sink>(path);
    // The file is opened before the request goes out, so an unwritable path fails without touching
    // the network.
    if (!sink->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        co_return FileDownloadResult{false, sink->file.errorString(), {}};
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(options.inactivityTimeout.count()));
    const QPointer<QNetworkReply> reply = network->get(request);
    // Runs on every exit, including the early co_return paths after the reply exists.
    const auto releaseReply = qScopeGuard([reply] {
        if (reply) {
            reply->deleteLater();
        }
    });
    QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(),
                     [sink, raw = reply.data()] { sink->take(raw); });
    if (options.onProgress) {
        QObject::connect(reply.data(), &QNetworkReply::downloadProgress, reply.data(), options.onProgress);
    }
    co_await reply.data();
    FileDownloadResult result;
    // A null pointer here means the reply object was deleted while it was awaited.
    if (!reply) {
        result.error = QStringLiteral("the download was cancelled");
    } else {
        // Takes any bytes still in the reply's buffer before the byte count is compared with
        // Content-Length.
        sink->take(reply.data());
        result.error = replyError(reply.data(), *sink);
    }
    if (result.error.isEmpty() && !sink->file.flush()) {
        result.error = sink->file.errorString();
    }
    sink->file.close();
    if (!result.error.isEmpty()) {
        sink->file.remove();
        co_return result;
    }
    result.ok = true;
    result.md5 = QString::fromLatin1(sink->hash.result().toHex());
    co_return result;
}

bool renameReplacing(const QString &from, const QString &to, QString *error) {
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(from.toStdString()),
                            std::filesystem::path(to.toStdString()), code);
    if (code) {
        *error = QString::fromStdString(code.message());
        return false;
    }
    return true;
}

// Example: 512 of 2048 gives "25.0". A total of 0 or -1 gives "?" instead of a division.
QString progressPercent(qint64 received, qint64 total) {
    if (total <= 0) {
        return QStringLiteral("?");
    }
    return QString::number(static_cast<double>(received) / static_cast<double>(total) * 100.0, 'f', 1);
}

} // namespace stelo
