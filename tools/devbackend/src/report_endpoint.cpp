/*
 * Receives usage reports posted as a URL-encoded form, checks the three fields, appends the body
 * line to the report file when one is set, and logs every post. Replies stay HTTP 200 and carry
 * the outcome in the JSON code: 0 success, 1 a missing field or empty body, 2 a failed write.
 */
#include "report_endpoint.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QUrl>

namespace stelo::devbackend {
namespace {

QHash<QString, QString> formFields(const QByteArray &body) {
    QHash<QString, QString> fields;
    // Pairs without "=" are skipped, "+" becomes a space before percent-decoding, and a repeated
    // key keeps its last value.
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0) {
            continue;
        }
        const auto decode = [](QByteArray text) {
            return QUrl::fromPercentEncoding(text.replace('+', ' '));
        };
        fields.insert(decode(pair.left(equals)), decode(pair.mid(equals + 1)));
    }
    return fields;
}

// Opens the file in append mode per line, so lines from earlier runs stay and each line is written
// when its request is answered.
bool appendLine(const QString &reportFile, const QString &line) {
    QFile file(reportFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    return file.write(line.toUtf8() + '\n') >= 0;
}

QHttpServerResponse receive(const QHttpServerRequest &request, QTextStream &log, const QString &reportFile) {
    const QHash<QString, QString> fields = formFields(request.body());
    QJsonObject reply{{QStringLiteral("code"), 0}, {QStringLiteral("msg"), QStringLiteral("success")}};
    const QString line = fields.value(QStringLiteral("body"));
    if (!fields.contains(QStringLiteral("groupId")) || !fields.contains(QStringLiteral("streamId")) ||
        line.isEmpty()) {
        reply = {{QStringLiteral("code"), 1},
                 {QStringLiteral("msg"), QStringLiteral("groupId, streamId and body are required")}};
    } else if (!reportFile.isEmpty() && !appendLine(reportFile, line)) {
        reply = {{QStringLiteral("code"), 2},
                 {QStringLiteral("msg"), QStringLiteral("the report file cannot be written")}};
    }
    log << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << " POST " << request.url().path()
        << " code " << reply.value(QStringLiteral("code")).toInt() << " line " << line << Qt::endl;
    return QHttpServerResponse(reply);
}

} // namespace

void serveReports(QHttpServer &server, QTextStream &log, const QString &reportFile) {
    // log is captured by reference, so the stream must outlive the server; reportFile is copied.
    server.route(
        QStringLiteral("/bexa2nd/dataproxy/message"), QHttpServerRequest::Method::Post,
        [&log, reportFile](const QHttpServerRequest &request) { return receive(request, log, reportFile); });
}

} // namespace stelo::devbackend
