#pragma once

// One operation per backend endpoint: POST the request bean and decode the reply envelope.
// HTTP failures come out as HttpException; a reply that cannot be decoded is logged and its
// error thrown on.

#include "manager/business/beans/get_custom_app_info_by_id.h"
#include "manager/business/beans/get_game_file_url.h"
#include "manager/business/beans/query_ota.h"
#include "manager/business/beans/query_support_ota_module.h"
#include "manager/business/business_error_logger.h"
#include "manager/business/common_response.h"
#include "utils/http/http_client.h"

#include <QCoroTask>

namespace stelo {

namespace endpoint {
inline const QString queryOTA = QStringLiteral("/3dq/pocket3d/QueryOTA");
inline const QString querySupportOtaModule = QStringLiteral("/3dq/pocket3d/QuerySupportOtaModule");
inline const QString getGameFileUrl = QStringLiteral("/3dq/pocket3d/GetGameFileUrl");
inline const QString getCustomAppInfoById = QStringLiteral("/cm/View/GetCustomAppInfoById");
} // namespace endpoint

class RestClient {
public:
    RestClient(HttpClient *client, BusinessErrorLogger errorLogger)
        : m_client(client)
        , m_errorLogger(errorLogger) {}

    QCoro::Task<CommonResponse<QueryOTAResponse>> queryOTA(QueryOTARequest request);
    QCoro::Task<CommonResponse<QuerySupportOtaModuleResp>>
    querySupportOtaModule(QuerySupportOtaModuleReq request);
    QCoro::Task<CommonResponse<GetGameFileUrlResp>> getGameFileUrl(GetGameFileUrlReq request);
    QCoro::Task<CommonResponse<GetCustomAppInfoByIdResp>>
    getCustomAppInfoById(GetCustomAppInfoByIdReq request);

private:
    template <typename Body> QCoro::Task<CommonResponse<Body>> call(QString path, OrderedJson data);

    HttpClient *m_client;
    BusinessErrorLogger m_errorLogger;
};

} // namespace stelo
