#pragma once

// Prints requests (line and headers), reply bodies and errors to the debug console only; the
// application log gets its own, shorter lines from the other stages.

#include "utils/http/http_types.h"

namespace stelo {

class LogInterceptor : public Interceptor {
public:
    void onRequest(RequestOptions &options) override;
    void onResponse(HttpResponse &response) override;
    void onError(const RequestOptions &options, const HttpException &error) override;
};

} // namespace stelo
