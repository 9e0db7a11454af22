#include "manager/mod/list/mod_list_loader.h"

#include "manager/business/business_api.h"
#include "manager/environment/environment.h"
#include "utils/async/compute.h"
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

QByteArray bodyBytes(const ResponseData &data) {
    const QString *text = std::get_if<QString>(&data);
    return text != nullptr ? text->toUtf8() : QByteArray();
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
    HttpClientOptions options = m_services.jsonClientOptions;
    options.decodeJson = false;
    m_jsonClient = std::make_unique<HttpClient>(options);
    m_downloadClient->setGate(m_services.gate);
    m_jsonClient->setGate(m_services.gate);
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
        DecodedModList decoded = co_await _compute(&ModListLoader::decodeText, bodyBytes(response.data),
                                                   QStringLiteral("modList"));
        co_return toList(std::move(decoded));
    } catch (const HttpException &error) {
        log.w(logTag, "_loadConfigJson error", LogError(error.toString()));
    } catch (const std::exception &error) {
        log.w(logTag, "_loadConfigJson error", error);
    }
    co_return std::nullopt;
}

SteloList ModListLoader::decodeModList(const QJsonValue &document) {
    return toList(decodeDocument(document));
}

ModListLoader::DecodedModList ModListLoader::decodeText(const QByteArray &text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        return {std::nullopt, std::nullopt,
                QStringLiteral("the list is not JSON: %1 at offset %2")
                    .arg(error.errorString())
                    .arg(error.offset)};
    }
    const QJsonValue value =
        document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    log.v(logTag,
          QStringLiteral("_loadConfigJson ") + QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
    return decodeDocument(value);
}

ModListLoader::DecodedModList ModListLoader::decodeDocument(const QJsonValue &document) {
    if (!document.isObject()) {
        return {std::nullopt, std::nullopt,
                QStringLiteral("the list must be an object, got %1").arg(json::typeName(document))};
    }
    const QJsonObject object = document.toObject();
    try {
        return {SteloList::fromJson(object), std::nullopt, {}};
    } catch (const std::exception &current) {
        try {
            return {std::nullopt, Windows3dModListBean::fromJson(object), {}};
        } catch (const std::exception &older) {
            return {std::nullopt, std::nullopt,
                    QStringLiteral("the list is in neither format: %1; %2")
                        .arg(QString::fromUtf8(current.what()), QString::fromUtf8(older.what()))};
        }
    }
}

SteloList ModListLoader::toList(DecodedModList decoded) {
    if (decoded.current) {
        return std::move(*decoded.current);
    }
    if (decoded.older) {
        return Windows3dModListBeanExt::toSteloList(*decoded.older);
    }
    throw JsonDecodeError(decoded.error);
}

} // namespace stelo
