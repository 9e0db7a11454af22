/*
 * Holds the process-wide backend access. The single HTTP client is built at construction, then set
 * up during start-up with the environment's base URL, a consent gate and three interceptors, and
 * finally wrapped by a RestClient and the BusinessApi. api() throws until start-up has built the
 * API.
 */
#include "manager/business/business.h"

#include "manager/environment/environment.h"
#include "utils/consent/agreement_consent.h"
#include "utils/http/log_interceptor.h"
#include "utils/log/fe_log.h"

#include <stdexcept>

namespace stelo {

Business &Business::getInstance() {
    // Allocated once and never deleted, so the instance lasts until the process ends.
    static auto *instance = new Business();
    return *instance;
}

Business::Business()
    : m_client(std::make_unique<HttpClient>()) {}

void Business::configureClient(HttpClient &client, const BusinessClientSettings &settings) {
    client.setOptions({settings.baseUrl, settings.connectTimeout, settings.receiveTimeout});
    client.setGate(settings.gate);
    client.addInterceptor(std::make_unique<LogInterceptor>());
    client.addInterceptor(std::make_unique<StringToMapInterceptor>());
    client.addInterceptor(std::make_unique<HeaderInterceptor>(settings.headSource));
}

BusinessApi &Business::api() const {
    if (!m_api) {
        throw std::logic_error("Business.api read before the start-up set it");
    }
    return *m_api;
}

QCoro::Task<> Business::initInternal() {
    log.d("Business", "initInternal");
    BusinessClientSettings settings;
    settings.baseUrl = Environment::getInstance().getBaseUrl();
    // Nothing reaches the backend before the user agreed to what it receives.
    settings.gate = [] {
        return AgreementConsent::getInstance().untilGiven();
    };
    configureClient(*m_client, settings);
    // Built after configureClient, so the client these are given is already configured.
    m_rest = std::make_unique<RestClient>(m_client.get(), BusinessErrorLogger{});
    m_api = std::make_unique<BusinessApi>(m_rest.get());
    co_return;
}

} // namespace stelo
