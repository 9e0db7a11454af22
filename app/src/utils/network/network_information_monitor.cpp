#include "utils/network/network_information_monitor.h"

#include "utils/log/fe_log.h"

namespace stelo {
namespace {

const QString kNetworkInformationMonitorTag = QStringLiteral("NetworkInformationMonitor");

ConnectivityKind kindOf(QNetworkInformation::TransportMedium medium) {
    switch (medium) {
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectivityKind::wifi;
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectivityKind::ethernet;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectivityKind::mobile;
    default:
        return ConnectivityKind::other;
    }
}

} // namespace

QList<ConnectivityKind> connectivityKinds(QNetworkInformation::Reachability reachability,
                                          QNetworkInformation::TransportMedium medium) {
    if (reachability == QNetworkInformation::Reachability::Disconnected) {
        return {ConnectivityKind::none};
    }
    return {kindOf(medium)};
}

NetworkInformationMonitor::NetworkInformationMonitor(QObject *parent)
    : ConnectivityMonitor(parent) {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        log.w(kNetworkInformationMonitorTag,
              QStringLiteral("no network information backend on this machine (available: [%1]); "
                             "connectivity is taken as other")
                  .arg(QNetworkInformation::availableBackends().join(QStringLiteral(", "))));
        return;
    }
    m_information = QNetworkInformation::instance();
    log.d(kNetworkInformationMonitorTag,
          QStringLiteral("network information backend ") + m_information->backendName());
    connect(m_information, &QNetworkInformation::reachabilityChanged, this,
            &NetworkInformationMonitor::onChanged);
    connect(m_information, &QNetworkInformation::transportMediumChanged, this,
            &NetworkInformationMonitor::onChanged);
}

QList<ConnectivityKind> NetworkInformationMonitor::checkConnectivity() {
    if (m_information == nullptr) {
        return {ConnectivityKind::other};
    }
    return connectivityKinds(m_information->reachability(), m_information->transportMedium());
}

void NetworkInformationMonitor::onChanged() {
    emit connectivityChanged(checkConnectivity());
}

} // namespace stelo
