#pragma once

// Connectivity the test sets: an answer for the first query and changes on demand.

#include "utils/network/connectivity_monitor.h"

namespace stelo::test {

class FakeConnectivity : public ConnectivityMonitor {
public:
    explicit FakeConnectivity(QList<ConnectivityKind> now)
        : m_now(std::move(now)) {}

    QList<ConnectivityKind> checkConnectivity() override { return m_now; }

    void change(QList<ConnectivityKind> kinds) {
        m_now = kinds;
        emit connectivityChanged(kinds);
    }

private:
    QList<ConnectivityKind> m_now;
};

} // namespace stelo::test
