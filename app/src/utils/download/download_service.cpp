#include "utils/download/download_service.h"

namespace stelo {

QString toText(DownloadTaskStatus status) {
    switch (status) {
    case DownloadTaskStatus::enqueued:
        return QStringLiteral("enqueued");
    case DownloadTaskStatus::running:
        return QStringLiteral("running");
    case DownloadTaskStatus::complete:
        return QStringLiteral("complete");
    case DownloadTaskStatus::notFound:
        return QStringLiteral("notFound");
    case DownloadTaskStatus::failed:
        return QStringLiteral("failed");
    case DownloadTaskStatus::canceled:
        return QStringLiteral("canceled");
    case DownloadTaskStatus::waitingToRetry:
        return QStringLiteral("waitingToRetry");
    case DownloadTaskStatus::paused:
        return QStringLiteral("paused");
    }
    return {};
}

} // namespace stelo
