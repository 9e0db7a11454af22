#pragma once

// A real display as sysfs shows it, for tests that read displays from a sysroot fixture.

#include "support/temp_prefix.h"

#include <QByteArray>
#include <QString>

namespace stelo::test {

// A 27-inch 4K display's EDID with its CEA extension, as read from sysfs: a timing descriptor,
// the serial-number, monitor-name and range-limit descriptors, valid checksums.
inline const QByteArray kDisplayEdid =
    QByteArray::fromHex("00FFFFFFFFFFFF0010ACD4A04C4B30321E1E0104B53C22783BEE91A3544C9926"
                        "0F5054A54B00D1C0714F81C081408180A9C0B30001014DD000A0F0703E803020"
                        "3500544F2100001A000000FF00473550515230330A2020202020000000FC0044"
                        "454C4C205532373230510A20000000FD00314B1D711C000A20202020202001C1"
                        "02031DF1509005040302071601141F121320212223080783010000E305C00056"
                        "5E00A0A0A0295030203500544F2100001A08E80030F2705A80B0588A00544F21"
                        "00001E0000000000000000000000000000000000000000000000000000000000"
                        "0000000000000000000000000000000000000000000000000000000000000088");

// Adds a DRM connector folder with its status and EDID under the prefix's sysroot.
inline void addConnector(TempPrefix &prefix, const QString &name, const QByteArray &status,
                         const QByteArray &edid) {
    const QString dir = QStringLiteral("sysroot/sys/class/drm/") + name;
    prefix.writeFile(dir + QStringLiteral("/status"), status + '\n');
    prefix.writeFile(dir + QStringLiteral("/edid"), edid);
}

} // namespace stelo::test
