/*
 * Logs requests, replies and errors to the "stelo.http" debug category. onRequest prints the
 * address, method and headers. onResponse prints the reply address and the body through
 * bodyExcerpt, after dataText rewrites JSON in compact form. onError prints the address and the
 * exception's toString.
 */
#include "utils/http/log_interceptor.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace stelo {
namespace {

Q_LOGGING_CATEGORY(httpConsole, "stelo.http")

QString dataText(const ResponseData &data) {
    // Text is printed as received, JSON is rewritten compactly, and no data prints "null".
    if (const QString *text = std::get_if<QString>(&data)) {
        return *text;
    }
    if (const QJsonValue *json = std::get_if<QJsonValue>(&data)) {
        const QJsonDocument document =
            json->isArray() ? QJsonDocument(json->toArray()) : QJsonDocument(json->toObject());
        return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    }
    return QStringLiteral("null");
}

} // namespace

QString bodyExcerpt(const QString &body) {
    QByteArray utf8 = body.toUtf8();
    // The size is measured in UTF-8 bytes, not characters.
    if (utf8.size() <= kMaxLoggedBodyBytes) {
        return body;
    }
    const qsizetype size = utf8.size();
    qsizetype cut = kMaxLoggedBodyBytes;
    // Cut before a character, not inside its bytes.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    utf8.truncate(cut);
    return QString::fromUtf8(utf8) + QStringLiteral("… (%1 bytes in all)").arg(size);
}

void LogInterceptor::onRequest(RequestOptions &options) {
    QString text = QStringLiteral("*** Request ***\nuri: %1\nmethod: %2\nheaders:")
                       .arg(options.uri(), QString::fromLatin1(options.method));
    // Header names and values are printed as Latin-1.
    for (const auto &[name, value] : options.headers) {
        text += QStringLiteral("\n %1: %2").arg(QString::fromLatin1(name), QString::fromLatin1(value));
    }
    qCDebug(httpConsole).noquote() << text;
}

void LogInterceptor::onResponse(HttpResponse &response) {
    qCDebug(httpConsole).noquote() << QStringLiteral("*** Response ***\nuri: %1\n%2")
                                          .arg(response.realUri.toString(),
                                               bodyExcerpt(dataText(response.data)));
}

void LogInterceptor::onError(const RequestOptions &options, const HttpException &error) {
    qCDebug(httpConsole).noquote()
        << QStringLiteral("*** HttpException ***:\nuri: %1\n%2").arg(options.uri(), error.toString());
}

} // namespace stelo
