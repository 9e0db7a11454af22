#pragma once

// The application's two stages of the backend client's interceptor chain: one wraps every
// request body in the envelope, the other turns a reply that came as text into a JSON object.

#include "manager/business/common_request.h"
#include "manager/locale/locale.h"
#include "utils/http/http_types.h"

#include <functional>

namespace stelo {

// Where the parts of the head that change per request come from.
struct RequestHeadSource {
    std::function<Locale()> locale;
    // Milliseconds since the Unix epoch.
    std::function<qint64()> nowMs;
    RequestSequence *sequence = nullptr;
};

// The application locale, the wall clock and the process-wide sequence.
RequestHeadSource defaultRequestHeadSource();

class HeaderInterceptor : public Interceptor {
public:
    explicit HeaderInterceptor(RequestHeadSource source)
        : m_source(std::move(source)) {}

    // Replaces the request data (which must be an object) by {"head": …, "body": data}.
    void onRequest(RequestOptions &options) override;

    // The head for the next request; takes the next sequence number.
    CommonRequestHead nextHead();

private:
    RequestHeadSource m_source;
};

class StringToMapInterceptor : public Interceptor {
public:
    // A reply that arrived as text is decoded as JSON and must be an object; anything else passes.
    void onResponse(HttpResponse &response) override;
};

} // namespace stelo
