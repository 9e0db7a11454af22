#pragma once

// Prints requests (line and headers), the first 4 KiB of reply bodies and errors to the debug
// console only; the application log gets its own, shorter lines from the other stages.

#include "utils/http/http_types.h"

namespace stelo {

// A reply of megabytes would flood a log: bodies are logged up to this many bytes.
inline constexpr qsizetype kMaxLoggedBodyBytes = 4096;

// The body's first kMaxLoggedBodyBytes bytes (UTF-8, cut between characters), followed by its
// whole size when it was cut.
QString bodyExcerpt(const QString &body);

class LogInterceptor : public Interceptor {
public:
    void onRequest(RequestOptions &options) override;
    void onResponse(HttpResponse &response) override;
    void onError(const RequestOptions &options, const HttpException &error) override;
};

} // namespace stelo
