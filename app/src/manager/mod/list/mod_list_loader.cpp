#include "manager/mod/list/mod_list_loader.h"

#include "manager/business/business_api.h"
#include "manager/environment/environment.h"
#include "manager/mod/list/windows_3d_mod_list_bean.h"
#include "utils/http/address_for_log.h"
#include "utils/json/json_read.h"
#include "utils/log/fe_log.h"

#include <QJsonDocument>
#include <QPointer>

namespace stelo {
namespace {

const QString logTag = QStringLiteral("Windows3DModRepo");

// The backend's answer names a list only when it carries an http(s) address; anything else
// counts as no answer, so that the stored address stays in use.
bool namesList(const std::optional<GetGameFileUrlData> &data) {
    if (!data) {
        return false;
    }
    const QUrl url(data->url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QJsonValue bodyAsJson(const ResponseData &data) {
    if (const QJsonValue *json = std::get_if<QJsonValue>(&data)) {
        return *json;
    }
    const QString *text = std::get_if<QString>(&data);
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(text != nullptr ? text->toUtf8() : QByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw JsonDecodeError(QStringLiteral("the list is not JSON: %1 at offset %2")
                                  .arg(error.errorString())
                                  .arg(error.offset));
    }
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

QString documentText(const QJsonValue &value) {
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

} // namespace

ModListLoader::ModListLoader(ModListServices services)
    : m_services(std::move(services)) {}

ModListLoader::~ModListLoader() = default;

void ModListLoader::_initHttpClients() {
    if (m_httpClientsReady) {
        return;
    }
    log.d(logTag, "_initHttpClients");
    m_downloadClient = std::make_unique<HttpClient>();
    m_jsonClient = std::make_unique<HttpClient>(m_services.jsonClientOptions);
    m_httpClientsReady = true;
}

QCoro::Task<> ModListLoader::_getModJsonByDeviceInfos() {
    log.d(logTag, "_getModJsonByDeviceInfos");
    Environment &environment = m_services.environment();
    GetGameFileUrlReq request;
    request.deviceBindInfo = {environment.deviceProductName(), environment.deviceManufacture()};
    for (const MonitorInfo &monitor : environment.loadMonitors()) {
        request.monitorBindInfo.append({monitor.model, monitor.manufacturer});
    }
    request.isTest = environment.currentServerEnvironment() == ServerEnv::beta;
    const ApiResult<GetGameFileUrlData> result = co_await m_services.businessApi().getGameFileUrl(request);
    if (result.isSuccess() && namesList(result.data())) {
        const GetGameFileUrlData &data = *result.data();
        log.d(logTag,
              QStringLiteral("getGameFileUrl success, monitorInfo %1, modJsonUrl %2")
                  .arg(data.monitorBindInfo ? apiPayloadText(*data.monitorBindInfo) : QStringLiteral("null"),
                       addressForLog(data.url)));
        environment.setSupportDeviceModJsonUrl(data.url);
        environment.setSupportMonitor(data.monitorBindInfo);
        co_return;
    }
    log.w(logTag, result.isSuccess() ? QStringLiteral("getGameFileUrl fail, the answer names no list address")
                                     : QStringLiteral("getGameFileUrl fail, ") + result.toString());
    environment.setSupportDeviceModJsonUrl(std::nullopt);
    environment.setSupportMonitor(std::nullopt);
}

QCoro::Task<std::optional<SteloList>> ModListLoader::_loadConfigJson() {
    _initHttpClients();
    try {
        const QString url = m_services.environment().modJsonUrl();
        log.d(logTag, "_loadConfigJson start");
        log.d(logTag, QStringLiteral("_loadConfigJson from [%1]").arg(addressForLog(url)));
        const HttpResponse response = co_await m_jsonClient->get(url);
        if (response.statusCode != 200) {
            log.w(logTag, QStringLiteral("_loadConfigJson error, statusCode %1").arg(response.statusCode));
            co_return std::nullopt;
        }
        const QJsonValue document = bodyAsJson(response.data);
        log.v(logTag, QStringLiteral("_loadConfigJson ") + documentText(document));
        co_return decodeModList(document);
    } catch (const HttpException &error) {
        log.w(logTag, "_loadConfigJson error", LogError(error.toString()));
    } catch (const std::exception &error) {
        log.w(logTag, "_loadConfigJson error", error);
    }
    co_return std::nullopt;
}

SteloList ModListLoader::decodeModList(const QJsonValue &document) {
    if (!document.isObject()) {
        throw JsonDecodeError(
            QStringLiteral("the list must be an object, got %1").arg(json::typeName(document)));
    }
    const QJsonObject object = document.toObject();
    try {
        return SteloList::fromJson(object);
    } catch (const std::exception &current) {
        try {
            return Windows3dModListBeanExt::toSteloList(Windows3dModListBean::fromJson(object));
        } catch (const std::exception &older) {
            throw JsonDecodeError(
                QStringLiteral("the list is in neither format: %1; %2")
                    .arg(QString::fromUtf8(current.what()), QString::fromUtf8(older.what())));
        }
    }
}

} // namespace stelo
