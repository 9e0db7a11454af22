#pragma once

// A D-Bus message bus of the test's own: dbus-daemon (Debian's dbus-daemon package) on a socket
// in a temporary folder, with a policy that lets every client own any name, so a test can stand
// in for a desktop service without touching the user's session. It ends with the object.

#include "support/owned_process.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace stelo::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // The bus's address; empty when the daemon did not start.
    QString address() const { return m_address; }
    // What went wrong when the address is empty.
    QString error() const { return m_error; }

private:
    QTemporaryDir m_folder;
    OwnedProcess m_daemon;
    QString m_address;
    QString m_error;
};

} // namespace stelo::test
