/*
 * Serves the demo update installers with resumable downloads and shapes the offers that QueryOTA
 * returns. A process-wide flag set from the command line decides whether offers marked as forced
 * application updates are included. Offers and downloads both read the installer bytes through
 * content(), so an offer's size and MD5 match what a download returns.
 */
#include "ota_demo_files.h"

#include "served_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QRegularExpression>

namespace stelo::devbackend {
namespace {

bool forcedAppUpdate = false;

const QString kOptionKey = QStringLiteral("demo_option");
const QString kForcedAppOption = QStringLiteral("forced-app-update");

// A quoted MD5 hex of the content, so the tag changes whenever the installer does and If-Range can
// detect a stale partial download.
QByteArray etagOf(const QByteArray &content) {
    return '"' + QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex() + '"';
}

QHttpServerResponse answer(const QString &fileName, const QHttpServerRequest &request) {
    const QByteArray content = OtaDemoFiles::content(fileName);
    if (content.isEmpty()) {
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    }
    const QByteArray etag = etagOf(content);
    // Only the open form "bytes=N-" is honoured; any other Range, or an If-Range unequal to the
    // current tag, gets the whole file with 200.
    static const QRegularExpression rangeForm(QStringLiteral("^bytes=(\\d+)-$"));
    const auto range = rangeForm.match(QString::fromLatin1(request.value("Range")));
    const QByteArray ifRange = request.value("If-Range");
    const qint64 start =
        range.hasMatch() && (ifRange.isEmpty() || ifRange == etag) ? range.captured(1).toLongLong() : 0;
    const QByteArray total = QByteArray::number(content.size());
    if (start >= content.size()) {
        QHttpServerResponse response(QHttpServerResponse::StatusCode::RequestRangeNotSatisfiable);
        response.addHeader("Content-Range", "bytes */" + total);
        return response;
    }
    QHttpServerResponse response("application/octet-stream", content.mid(start),
                                 start > 0 ? QHttpServerResponse::StatusCode::PartialContent
                                           : QHttpServerResponse::StatusCode::Ok);
    response.addHeader("ETag", etag);
    response.addHeader("Accept-Ranges", "bytes");
    if (start > 0) {
        response.addHeader("Content-Range", "bytes " + QByteArray::number(start) + '-' +
                                                QByteArray::number(content.size() - 1) + '/' + total);
    }
    return response;
}

} // namespace

void OtaDemoFiles::serve(QHttpServer &server) {
    server.route(
        QStringLiteral("/storage/ota/<arg>"), QHttpServerRequest::Method::Get,
        [](const QString &fileName, const QHttpServerRequest &request) { return answer(fileName, request); });
}

void OtaDemoFiles::setForcedAppUpdate(bool enabled) {
    forcedAppUpdate = enabled;
}

QByteArray OtaDemoFiles::content(const QString &fileName) {
    if (!isPlainFileName(fileName)) {
        return {};
    }
    QFile file(QStringLiteral(":/devbackend/demo/ota/") + fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonArray OtaDemoFiles::offers(const QJsonObject &updateOffers) {
    QJsonArray answered;
    for (const QJsonValue &value : updateOffers.value(QStringLiteral("offers")).toArray()) {
        QJsonObject offer = value.toObject();
        // Offers marked forced-app-update are skipped unless the flag is on, and the marker is
        // removed from each offer answered.
        if (offer.value(kOptionKey).toString() == kForcedAppOption && !forcedAppUpdate) {
            continue;
        }
        offer.remove(kOptionKey);
        // size and md5 are filled in only when the named installer exists; otherwise the offer
        // goes out as the data gives it.
        const QByteArray file = content(offer.value(QStringLiteral("file_name")).toString());
        if (!file.isEmpty()) {
            offer.insert(QStringLiteral("size"), file.size());
            offer.insert(
                QStringLiteral("md5"),
                QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Md5).toHex()));
        }
        answered.append(offer);
    }
    return answered;
}

} // namespace stelo::devbackend
