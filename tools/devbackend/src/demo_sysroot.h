#pragma once

// The demo machine's hardware facts as Linux shows them, written from the files under
// demo/sysroot (compiled in) plus the 3D display's EDID, with the machine's own /proc: the application
// started with STELO_SYSROOT at this folder reads a display the backend recognises, a board and a network
// adapter, so the demo shows the device-specific mod list and real device identities.

#include <QByteArray>
#include <QString>

namespace stelo::devbackend {

class DemoSysroot {
public:
    // The demo display's EDID block: manufacturer "BOE", monitor name "StereoView27", serial
    // "SV27A0042", with a valid checksum.
    static QByteArray displayEdid();

    // Writes the demo sysroot into root (creating it). Throws std::runtime_error when a file
    // cannot be written.
    static void write(const QString &root);
};

} // namespace stelo::devbackend
