/*
 * Turns each REST operation's pending reply envelope into an ApiResult. handle awaits the REST
 * client's task and applies toResult to the decoded reply. Any error thrown along the way becomes
 * a failure result through _onException, together with the stack trace the error carried, if it
 * has one. The four operations only pass their request to the matching RestClient call, so m_rest
 * must outlive this object.
 */
#include "manager/business/business_api.h"

#include "utils/json/json_read.h"

namespace stelo {
namespace {

// The stack trace an error brings along, else where it was caught.
StackTrace traceOf(const std::exception_ptr &error) {
    // Rethrowing is the only way to learn the type of the exception an exception_ptr holds.
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &exception) {
        return exception.stackTrace();
    } catch (const JsonDecodeError &exception) {
        return exception.stackTrace();
    } catch (...) {
        return StackTrace::current();
    }
}

} // namespace

template <typename Body>
QCoro::Task<ApiResult<typename Body::Payload>>
BusinessApi::handle(QCoro::Task<CommonResponse<Body>> pending) {
    std::exception_ptr failure;
    try {
        const CommonResponse<Body> response = co_await std::move(pending);
        co_return toResult(response);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only when the await or toResult threw; a successful reply has already returned.
    co_return _onException<typename Body::Payload>(failure, traceOf(failure));
}

QCoro::Task<ApiResult<QList<OTAInfo>>> BusinessApi::queryOTA(QueryOTARequest request) {
    return handle(m_rest->queryOTA(std::move(request)));
}

QCoro::Task<ApiResult<QList<ModuleType>>>
BusinessApi::querySupportOtaModule(QuerySupportOtaModuleReq request) {
    return handle(m_rest->querySupportOtaModule(std::move(request)));
}

QCoro::Task<ApiResult<GetGameFileUrlData>> BusinessApi::getGameFileUrl(GetGameFileUrlReq request) {
    return handle(m_rest->getGameFileUrl(std::move(request)));
}

QCoro::Task<ApiResult<QMap<QString, CustomAppInfo>>>
BusinessApi::getCustomAppInfoById(GetCustomAppInfoByIdReq request) {
    return handle(m_rest->getCustomAppInfoById(std::move(request)));
}

} // namespace stelo
