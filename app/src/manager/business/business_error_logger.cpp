#include "manager/business/business_error_logger.h"

#include "utils/log/fe_log.h"

namespace stelo {

// Logs at error level under the Business tag, naming the request's method and address with the
// trace and attaching the decoding error text.
void BusinessErrorLogger::logError(const QString &error, const StackTrace &stackTrace,
                                   const RequestOptions &options) const {
    log.e("Business",
          QStringLiteral("%1 %2 failed to decode, stackTrace %3")
              .arg(QString::fromLatin1(options.method), options.uri(), stackTrace.toString()),
          LogError(error));
}

} // namespace stelo
