#pragma once

// No test reaches the user's session bus, and no process a test starts goes looking for one.
// Without an address, libdbus forks a child to find or launch a bus (dbus-launch --autolaunch)
// the first time a program asks for the session bus, as Qt's accessibility bridge does on X11 in
// every window's event loop: under AddressSanitizer that one-thread copy can spin forever on the
// allocator's lock that another thread held at the fork, and it outlives the test. libdbus 1.14
// has no address that means "none"; a Unix socket path where no socket can ever listen fails the
// connection at once, with no child.

#include <QProcessEnvironment>

#include <cstdlib>

namespace stelo::test {

inline constexpr char kSessionBusVariable[] = "DBUS_SESSION_BUS_ADDRESS";
inline constexpr char kNoSessionBus[] = "unix:path=/dev/null";

// For the test program itself, before its application object exists: its children inherit it,
// and a test that stands up a bus of its own (PrivateBus) names that one.
inline void useNoSessionBus() {
    ::setenv(kSessionBusVariable, kNoSessionBus, 1);
}

// For a program started with an environment of its own, unless that names a bus.
inline void withNoSessionBusUnlessNamed(QProcessEnvironment &environment) {
    if (!environment.contains(QString::fromLatin1(kSessionBusVariable))) {
        environment.insert(QString::fromLatin1(kSessionBusVariable), QString::fromLatin1(kNoSessionBus));
    }
}

} // namespace stelo::test
