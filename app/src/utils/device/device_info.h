#pragma once

// The operating system as a device-information service reports it. Here it is read from
// os-release under STELO_SYSROOT (default "/"), so tests can supply their own tree.

#include <QByteArray>
#include <QString>

namespace stelo {

struct WindowsInfo {
    // e.g. "Debian GNU/Linux" (NAME).
    QString productName;
    // e.g. "12 (bookworm)" (VERSION, else VERSION_ID).
    QString displayVersion;
};

class DeviceInfo {
public:
    // <sysroot>/etc/os-release, else <sysroot>/usr/lib/os-release; both texts "" when neither
    // can be read.
    static WindowsInfo windowsInfo();
    // One os-release file's text, parsed as its format prescribes (shell-style quoting).
    static WindowsInfo parseOsRelease(const QByteArray &content);
};

} // namespace stelo
