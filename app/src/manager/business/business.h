#pragma once

// The backend service: one HTTP client with the backend's base address, time-outs and
// interceptor chain, the REST client over it, and the API every caller uses.

#include "manager/base/base_async_mgr.h"
#include "manager/business/business_api.h"
#include "manager/business/business_interceptors.h"
#include "manager/business/rest_client.h"
#include "utils/http/http_client.h"

#include <chrono>
#include <memory>

namespace stelo {

struct BusinessClientSettings {
    QString baseUrl;
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(5)};
    std::chrono::milliseconds receiveTimeout{std::chrono::seconds(10)};
    RequestHeadSource headSource = defaultRequestHeadSource();
    // Every request waits there before it goes; none lets it go at once.
    HttpClient::Gate gate;
};

class Business : public BaseAsyncMgr {
    Q_OBJECT

public:
    static Business &getInstance();

    // Sets the client's base address, time-outs and gate and installs, in this order, the console
    // logger, the text-to-JSON stage and the envelope stage.
    static void configureClient(HttpClient &client, const BusinessClientSettings &settings);

    // Set by the start-up; reading it earlier is a programming error (wait for dataReady).
    BusinessApi &api() const;

protected:
    QCoro::Task<> initInternal() override;

private:
    Business();

    std::unique_ptr<HttpClient> m_client;
    std::unique_ptr<RestClient> m_rest;
    std::unique_ptr<BusinessApi> m_api;
};

} // namespace stelo
