#include "dev_backend.h"

#include "demo_mod_files.h"
#include "demo_pictures.h"
#include "legal_pages.h"
#include "mod_list_storage.h"
#include "ota_demo_files.h"
#include "report_endpoint.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>

namespace stelo::devbackend {
namespace {

qint64 versionCode(const QString &version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return 0;
    }
    qint64 code = 0;
    for (const QString &part : parts) {
        code = code * 1000 + std::clamp<qint64>(part.toLongLong(), 0, 999);
    }
    return code;
}

// The success body every operation starts from; the caller names the message field, "err_msg" for
// the update and game-file operations and "msg" for the custom app info.
QJsonObject okBody(const char *messageKey) {
    return {{QStringLiteral("ret"), 0}, {QLatin1String(messageKey), QString()}};
}

QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

DevBackend::DevBackend(QTextStream &log, const QString &reportFile)
    : m_log(log) {
    serve(QStringLiteral("/3dq/pocket3d/QueryOTA"), QStringLiteral("QueryOTA"), &DevBackend::queryOta);
    serve(QStringLiteral("/3dq/pocket3d/QuerySupportOtaModule"), QStringLiteral("QuerySupportOtaModule"),
          &DevBackend::querySupportOtaModule);
    serve(QStringLiteral("/3dq/pocket3d/GetGameFileUrl"), QStringLiteral("GetGameFileUrl"),
          &DevBackend::getGameFileUrl);
    serve(QStringLiteral("/cm/View/GetCustomAppInfoById"), QStringLiteral("GetCustomAppInfoById"),
          &DevBackend::getCustomAppInfoById);
    serveReports(m_server, m_log, reportFile);
    // The lambda asks origin() per request, so the mod list carries the port listen() got, not the
    // 0 held during construction.
    ModListStorage::serve(m_server, [this] { return origin(); });
    serveDemoModFiles(m_server);
    serveDemoPictures(m_server);
    serveLegalPages(m_server);
    OtaDemoFiles::serve(m_server);
    // The operations log their own lines, with their bodies; the files and pictures theirs here.
    m_server.afterRequest([this](QHttpServerResponse &&response, const QHttpServerRequest &request) {
        if (request.method() == QHttpServerRequest::Method::Get) {
            m_log << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << " GET "
                  << request.url().path() << " status " << static_cast<int>(response.statusCode())
                  << Qt::endl;
        }
        return std::move(response);
    });
}

quint16 DevBackend::listen(quint16 port) {
    // With port 0 the server picks a free port, and m_port keeps the one it actually got, which
    // origin() then reports.
    m_port = m_server.listen(QHostAddress::LocalHost, port);
    if (m_port != 0) {
        // Loaded only after a successful listen, because the demo data is built from origin();
        // when listening fails m_data stays empty.
        m_data = DemoData::load(origin());
    }
    return m_port;
}

QString DevBackend::origin() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void DevBackend::serve(const QString &path, const QString &command, Operation operation) {
    // Each operation is routed twice, e.g. "/3dq/pocket3d/QueryOTA" and
    // "/api/3dq/pocket3d/QueryOTA", both with the same command name and member function captured
    // by value.
    for (const QString &served : {path, QStringLiteral("/api") + path}) {
        m_server.route(served, QHttpServerRequest::Method::Post,
                       [this, command, operation](const QHttpServerRequest &request) {
                           return answer(command, operation, request);
                       });
    }
}

QHttpServerResponse DevBackend::answer(const QString &command, Operation operation,
                                       const QHttpServerRequest &request) {
    const QJsonDocument document = QJsonDocument::fromJson(request.body());
    const QJsonObject envelope = document.object();
    const QJsonValue head = envelope.value(QStringLiteral("head"));
    const QJsonValue body = envelope.value(QStringLiteral("body"));

    // The head is built before the envelope is checked, so even a malformed request gets its seq
    // echoed (0 when head has none) and a fresh traceId; the counter rises once per request, valid
    // or not.
    QJsonObject replyHead{{QStringLiteral("ret"), 0},
                          {QStringLiteral("errorMsg"), QString()},
                          {QStringLiteral("version"), QStringLiteral("1")},
                          {QStringLiteral("cmd"), command},
                          {QStringLiteral("timeStamp"), QDateTime::currentMSecsSinceEpoch()},
                          {QStringLiteral("seq"), head.toObject().value(QStringLiteral("seq")).toInteger(0)},
                          {QStringLiteral("traceId"), QStringLiteral("dev-%1").arg(++m_traceCounter)}};
    QJsonObject reply;
    // Text that is not JSON, or lacks an object "head" or "body", is answered with ret 1001 and a
    // head only; the operation is not called.
    if (!document.isObject() || !head.isObject() || !body.isObject()) {
        replyHead.insert(QStringLiteral("ret"), 1001);
        replyHead.insert(QStringLiteral("errorMsg"),
                         QStringLiteral("the request is not a {head, body} envelope"));
        reply.insert(QStringLiteral("head"), replyHead);
    } else {
        reply.insert(QStringLiteral("head"), replyHead);
        reply.insert(QStringLiteral("body"), (this->*operation)(body.toObject()));
    }
    m_log << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << " POST " << request.url().path()
          << " seq " << replyHead.value(QStringLiteral("seq")).toInteger() << " ret "
          << replyHead.value(QStringLiteral("ret")).toInt() << " request "
          << QString::fromUtf8(request.body()) << " reply " << compact(reply) << Qt::endl;
    return QHttpServerResponse(reply);
}

QJsonObject DevBackend::queryOta(const QJsonObject &body) const {
    QJsonArray offers;
    const QJsonArray known = OtaDemoFiles::offers(m_data->updateOffers);
    for (const QJsonValue &asked : body.value(QStringLiteral("ota_query_infos")).toArray()) {
        const QJsonObject query = asked.toObject();
        for (const QJsonValue &candidate : known) {
            const QJsonObject offer = candidate.toObject();
            if (offer.value(QStringLiteral("module_type")) == query.value(QStringLiteral("module_type")) &&
                versionCode(offer.value(QStringLiteral("version")).toString()) >
                    versionCode(query.value(QStringLiteral("version")).toString())) {
                offers.append(offer);
            }
        }
    }
    QJsonObject reply = okBody("err_msg");
    reply.insert(QStringLiteral("ota_infos"), offers);
    return reply;
}

QJsonObject DevBackend::querySupportOtaModule(const QJsonObject &) const {
    QJsonObject reply = okBody("err_msg");
    reply.insert(QStringLiteral("module_list"), m_data->supportModules.value(QStringLiteral("module_list")));
    return reply;
}

QJsonObject DevBackend::getGameFileUrl(const QJsonObject &body) const {
    const QJsonObject &data = m_data->gameFile;
    const QJsonArray recognised = data.value(QStringLiteral("recognised_monitors")).toArray();
    QJsonValue monitor = data.value(QStringLiteral("default_monitor"));
    // The first requested monitor that the data lists as recognised is echoed back; when none is,
    // default_monitor is. Values compare as JSON, so a number does not match the same digits as a
    // string.
    for (const QJsonValue &asked : body.value(QStringLiteral("monitor_bind_info")).toArray()) {
        if (recognised.contains(asked)) {
            monitor = asked;
            break;
        }
    }
    // A missing or non-boolean is_test counts as false and selects "url".
    const bool isTest = body.value(QStringLiteral("is_test")).toBool();
    QJsonObject reply = okBody("err_msg");
    reply.insert(QStringLiteral("game_file_url_info"),
                 QJsonObject{{QStringLiteral("url"),
                              data.value(isTest ? QStringLiteral("test_url") : QStringLiteral("url"))},
                             {QStringLiteral("monitor_bind_info"), monitor}});
    return reply;
}

QJsonObject DevBackend::getCustomAppInfoById(const QJsonObject &body) const {
    const QJsonObject known = m_data->customAppInfo.value(QStringLiteral("data")).toObject();
    QJsonObject found;
    // Only ids the demo data knows are answered, keyed by id; unknown ids are dropped and a
    // repeated id yields one entry.
    for (const QJsonValue &id : body.value(QStringLiteral("ids")).toArray()) {
        if (known.contains(id.toString())) {
            found.insert(id.toString(), known.value(id.toString()));
        }
    }
    QJsonObject reply = okBody("msg");
    reply.insert(QStringLiteral("data"), found);
    return reply;
}

} // namespace stelo::devbackend
