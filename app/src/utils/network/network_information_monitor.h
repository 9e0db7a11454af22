#pragma once

// Connectivity from Qt's network information backend (NetworkManager on this platform). Where
// the machine has no backend, or the backend cannot tell, the connection counts as "other": the
// checks then run as if the network were up, which is what a failing check costs least.

#include "utils/network/connectivity_monitor.h"

#include <QNetworkInformation>

namespace stelo {

// The kinds a backend's reachability and transport medium stand for.
QList<ConnectivityKind> connectivityKinds(QNetworkInformation::Reachability reachability,
                                          QNetworkInformation::TransportMedium medium);

class NetworkInformationMonitor : public ConnectivityMonitor {
    Q_OBJECT

public:
    // Loads the system's backend; logs when there is none.
    explicit NetworkInformationMonitor(QObject *parent = nullptr);

    QList<ConnectivityKind> checkConnectivity() override;

private:
    void onChanged();

    QNetworkInformation *m_information = nullptr;
};

} // namespace stelo
