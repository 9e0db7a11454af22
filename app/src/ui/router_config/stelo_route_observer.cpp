#include "ui/router_config/stelo_route_observer.h"

#include "utils/log/fe_log.h"

namespace stelo {

SteloRouteObserver::SteloRouteObserver(QObject *parent)
    : QObject(parent) {}

void SteloRouteObserver::didStartUserGesture(const QString &route, const QString &previousRoute) {
    log.d(name(), QStringLiteral("didStartUserGesture route: ") + route + QStringLiteral(",previousRoute:") +
                      previousRoute);
}

void SteloRouteObserver::didStopUserGesture() {
    log.d(name(), "didStopUserGesture");
}

} // namespace stelo
