#include "utils/network/network_information_monitor.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

TEST(NetworkInformationMonitorTest, ReachabilityAndMediumGiveOneKind) {
    const struct {
        Reachability reachability;
        Medium medium;
        ConnectivityKind kind;
    } cases[] = {
        {Reachability::Online, Medium::WiFi, ConnectivityKind::wifi},
        {Reachability::Site, Medium::Ethernet, ConnectivityKind::ethernet},
        {Reachability::Local, Medium::Cellular, ConnectivityKind::mobile},
        {Reachability::Online, Medium::Bluetooth, ConnectivityKind::other},
        {Reachability::Online, Medium::Unknown, ConnectivityKind::other},
        // A backend that cannot tell counts as connected, so the first-connect step still runs.
        {Reachability::Unknown, Medium::Unknown, ConnectivityKind::other},
        {Reachability::Disconnected, Medium::WiFi, ConnectivityKind::none},
        {Reachability::Disconnected, Medium::Unknown, ConnectivityKind::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(connectivityKindName(c.kind).toStdString());
        EXPECT_EQ(connectivityKinds(c.reachability, c.medium), QList<ConnectivityKind>{c.kind});
    }
}

TEST(NetworkInformationMonitorTest, TheMachinesMonitorAlwaysAnswersOneKind) {
    NetworkInformationMonitor monitor;
    EXPECT_EQ(monitor.checkConnectivity().size(), 1);
}

} // namespace
} // namespace stelo
