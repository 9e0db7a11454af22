#pragma once

// The Windows version the prefix reports, for the checks a program makes with VerifyVersionInfoW.
// Wine keeps it in HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion; a prefix that
// does not say reports Windows 10, Wine's default.

#include <cstdint>

namespace stelo::win32 {

struct OsVersion {
    uint32_t major = 10;
    uint32_t minor = 0;
    uint32_t servicePackMajor = 0;
};

OsVersion osVersion();

// Whether the version is at least the given one, as VerifyVersionInfoW answers a greater-or-equal
// condition on major, minor and service-pack major version: the major decides first, then the
// minor, then the service pack (so 10.0 is at least 6.2).
bool verifyVersionAtLeast(uint32_t major, uint32_t minor, uint32_t servicePackMajor);

} // namespace stelo::win32
