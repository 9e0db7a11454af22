#include "utils/network/connectivity_monitor.h"

namespace stelo {

QString connectivityKindName(ConnectivityKind kind) {
    switch (kind) {
    case ConnectivityKind::wifi:
        return QStringLiteral("wifi");
    case ConnectivityKind::ethernet:
        return QStringLiteral("ethernet");
    case ConnectivityKind::mobile:
        return QStringLiteral("mobile");
    case ConnectivityKind::other:
        return QStringLiteral("other");
    case ConnectivityKind::none:
        return QStringLiteral("none");
    }
    return QStringLiteral("other");
}

} // namespace stelo
