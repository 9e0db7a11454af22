/*
 * Implements each backend operation as a POST of the request bean's JSON to its endpoint path,
 * followed by decoding of the reply envelope. call awaits the HTTP client, then decode checks that
 * the reply holds a JSON object before CommonResponse parses it. A decoding failure is logged with
 * the request that produced it and rethrown unchanged. Errors from the post itself pass through
 * without that log.
 */
#include "manager/business/rest_client.h"

#include "utils/log/stack_trace.h"

namespace stelo {
namespace {

template <typename Body> CommonResponse<Body> decode(const HttpResponse &response) {
    const QJsonValue *json = std::get_if<QJsonValue>(&response.data);
    if (json == nullptr) {
        // Data that is absent and data of another kind get distinct messages.
        throw JsonDecodeError(std::holds_alternative<std::monostate>(response.data)
                                  ? QStringLiteral("the reply carries no data")
                                  : QStringLiteral("the reply data is not JSON"));
    }
    if (!json->isObject()) {
        throw JsonDecodeError(QStringLiteral("the reply is %1, not an object").arg(json::typeName(*json)));
    }
    return CommonResponse<Body>::fromJson(json->toObject());
}

} // namespace

template <typename Body> QCoro::Task<CommonResponse<Body>> RestClient::call(QString path, OrderedJson data) {
    // The post sits outside the try, so HTTP failures are not logged as decoding errors.
    const HttpResponse response = co_await m_client->post(std::move(path), std::move(data));
    try {
        co_return decode<Body>(response);
    } catch (const JsonDecodeError &error) {
        m_errorLogger.logError(QString::fromUtf8(error.what()), error.stackTrace(), response.request);
        throw;
    } catch (const std::exception &error) {
        // Errors other than JsonDecodeError carry no trace of their own, so the current one is
        // recorded.
        m_errorLogger.logError(QString::fromUtf8(error.what()), StackTrace::current(), response.request);
        throw;
    }
}

QCoro::Task<CommonResponse<QueryOTAResponse>> RestClient::queryOTA(QueryOTARequest request) {
    return call<QueryOTAResponse>(endpoint::queryOTA, request.toJson());
}

QCoro::Task<CommonResponse<QuerySupportOtaModuleResp>>
RestClient::querySupportOtaModule(QuerySupportOtaModuleReq request) {
    return call<QuerySupportOtaModuleResp>(endpoint::querySupportOtaModule, request.toJson());
}

QCoro::Task<CommonResponse<GetGameFileUrlResp>> RestClient::getGameFileUrl(GetGameFileUrlReq request) {
    return call<GetGameFileUrlResp>(endpoint::getGameFileUrl, request.toJson());
}

QCoro::Task<CommonResponse<GetCustomAppInfoByIdResp>>
RestClient::getCustomAppInfoById(GetCustomAppInfoByIdReq request) {
    return call<GetCustomAppInfoByIdResp>(endpoint::getCustomAppInfoById, request.toJson());
}

} // namespace stelo
