#pragma once

// What every caller of the backend uses. Each operation ends in an ApiResult and never throws:
// a head "ret" other than 0 is a server failure, a body "ret" other than 0 (or missing) a
// business failure, an HTTP client error an HTTP failure, anything else an unknown failure.

#include "manager/business/api_result.h"
#include "manager/business/rest_client.h"
#include "utils/log/fe_log.h"
#include "utils/log/stack_trace.h"

#include <QCoroTask>

#include <exception>

namespace stelo {

class BusinessApi {
public:
    explicit BusinessApi(RestClient *rest)
        : m_rest(rest) {}

    QCoro::Task<ApiResult<QList<OTAInfo>>> queryOTA(QueryOTARequest request);
    QCoro::Task<ApiResult<QList<ModuleType>>> querySupportOtaModule(QuerySupportOtaModuleReq request);
    QCoro::Task<ApiResult<GetGameFileUrlData>> getGameFileUrl(GetGameFileUrlReq request);
    QCoro::Task<ApiResult<QMap<QString, CustomAppInfo>>>
    getCustomAppInfoById(GetCustomAppInfoByIdReq request);

    // The failure result for an error thrown while calling: an HTTP failure for the HTTP
    // client's exception, otherwise an unknown failure.
    template <typename T>
    static ApiResult<T> _onException(const std::exception_ptr &error, const StackTrace &stackTrace);

    // The result rule applied to a decoded reply.
    template <typename Body>
    static ApiResult<typename Body::Payload> toResult(const CommonResponse<Body> &response);

private:
    template <typename Body>
    static QCoro::Task<ApiResult<typename Body::Payload>> handle(QCoro::Task<CommonResponse<Body>> pending);

    RestClient *m_rest;
};

template <typename T>
ApiResult<T> BusinessApi::_onException(const std::exception_ptr &error, const StackTrace &stackTrace) {
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &exception) {
        log.d(
            "Business",
            QStringLiteral("handleError %1, stackTrace %2").arg(exception.toString(), stackTrace.toString()));
        return ApiResult<T>::httpFailure(exception);
    } catch (const std::exception &exception) {
        text = QString::fromUtf8(exception.what());
    } catch (...) {
        text = QStringLiteral("unknown error");
    }
    log.d("Business", QStringLiteral("handleError %1, stackTrace %2").arg(text, stackTrace.toString()));
    return ApiResult<T>::unknownFailure(text);
}

template <typename Body>
ApiResult<typename Body::Payload> BusinessApi::toResult(const CommonResponse<Body> &response) {
    using Result = ApiResult<typename Body::Payload>;
    if (response.head.ret != 0) {
        return Result::serverFailure(response.head.ret, response.head.errorMsg);
    }
    if (response.body && response.body->ret.value_or(-1) != 0) {
        return Result::businessFailure(response.body->ret, response.body->message(),
                                       response.body->payload());
    }
    return Result::success(response.body ? response.body->payload() : std::nullopt);
}

} // namespace stelo
