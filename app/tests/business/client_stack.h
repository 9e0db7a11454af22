#pragma once

// The backend client as Business builds it, pointed at a test server, with a fixed clock and
// locale so that request bytes can be compared.

#include "manager/business/business.h"

#include <chrono>

namespace stelo::test {

inline constexpr qint64 fixedNowMs = 1700000000123;

struct ClientStack {
    explicit ClientStack(const QString &baseUrl,
                         std::chrono::milliseconds receiveTimeout = std::chrono::seconds(10)) {
        BusinessClientSettings settings;
        settings.baseUrl = baseUrl;
        settings.receiveTimeout = receiveTimeout;
        settings.headSource.nowMs = [] {
            return fixedNowMs;
        };
        settings.headSource.locale = [this] {
            return locale;
        };
        settings.headSource.sequence = &sequence;
        Business::configureClient(client, settings);
    }

    Locale locale{QStringLiteral("zh"), QStringLiteral("CN")};
    RequestSequence sequence;
    HttpClient client;
    RestClient rest{&client, BusinessErrorLogger{}};
    BusinessApi api{&rest};
};

} // namespace stelo::test
