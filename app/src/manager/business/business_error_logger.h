#pragma once

// Logs a reply that could not be decoded, with where it came from; the error then goes on to
// the caller.

#include "utils/http/http_types.h"
#include "utils/log/stack_trace.h"

#include <QString>

namespace stelo {

class BusinessErrorLogger {
public:
    void logError(const QString &error, const StackTrace &stackTrace, const RequestOptions &options) const;
};

} // namespace stelo
