/*
 * Tests how WindowsAPI::getAllMonitorsInfo builds a MonitorInfo for each connected display from
 * the DRM connector folders under the sysroot, reading manufacturer code, model and serial from
 * each connector's EDID. Connectors are written with test::addConnector; the real EDID block is
 * checked for valid checksums before it is used. The last test also drives
 * WindowsAPI::_extractEDID directly on edited descriptor text.
 */
#include "utils/windows/windows_api.h"

#include "support/display_fixture.h"
#include "support/temp_prefix.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

using test::addConnector;
using test::kDisplayEdid;

// The first 18 bytes of a block from SAM with serial 0x00000201 and no descriptors.
const QByteArray kShortEdid = QByteArray::fromHex("00FFFFFFFFFFFF004C2D0000010200000000");

TEST(WindowsApiMonitorsTest, RealEdidGivesCodeModelAndSerial) {
    // Each 128-byte EDID block must sum to 0 modulo 256, so a bad fixture fails here before it can
    // mislead the tests that follow.
    for (int block = 0; block < kDisplayEdid.size() / 128; ++block) {
        int sum = 0;
        for (int i = 0; i < 128; ++i) {
            sum += static_cast<quint8>(kDisplayEdid[block * 128 + i]);
        }
        ASSERT_EQ(sum % 256, 0) << "block " << block;
    }
    test::TempPrefix prefix;
    addConnector(prefix, QStringLiteral("card0-DP-1"), "connected", kDisplayEdid);
    // A disconnected connector with no EDID gives no record, so exactly one monitor is expected.
    addConnector(prefix, QStringLiteral("card0-HDMI-A-1"), "disconnected", QByteArray());

    const QList<MonitorInfo> monitors = WindowsAPI::getAllMonitorsInfo();

    ASSERT_EQ(monitors.size(), 1);
    // toString prints the three fields in this order, with these labels.
    EXPECT_EQ(monitors[0], (MonitorInfo{"DEL", "DELLU2720Q", "G5PQR03"}));
    EXPECT_EQ(monitors[0].toString(),
              "MonitorInfo{manufacturer: DEL, model: DELLU2720Q, serialNumber: G5PQR03}");
}

TEST(WindowsApiMonitorsTest, ConnectedDisplaysInConnectorOrder) {
    test::TempPrefix prefix;
    prefix.writeFile(QStringLiteral("sysroot/sys/class/drm/version"), "drm 1.1.0\n");
    prefix.writeFile(QStringLiteral("sysroot/sys/class/drm/card0/dev"), "226:0\n");
    // The short block carries the manufacturer bytes and serial 0x00000201 (513 in decimal) but no
    // descriptors, so its model comes back empty and its serial is the number in decimal.
    addConnector(prefix, QStringLiteral("card0-DP-10"), "connected", kShortEdid);
    addConnector(prefix, QStringLiteral("card0-DP-2"), "connected", kDisplayEdid);
    // A disconnected connector is left out even when it still shows an EDID.
    addConnector(prefix, QStringLiteral("card0-HDMI-A-1"), "disconnected", kDisplayEdid);
    // A connected display without an EDID gives no record.
    addConnector(prefix, QStringLiteral("card0-eDP-1"), "connected", QByteArray());

    const QList<MonitorInfo> monitors = WindowsAPI::getAllMonitorsInfo();

    // DP-2 comes before DP-10, so connectors are taken in number order and not in plain string
    // order, where "10" sorts before "2".
    const QList<MonitorInfo> expected{{"DEL", "DELLU2720Q", "G5PQR03"}, {"SAM", "", "513"}};
    EXPECT_EQ(monitors, expected);
}

// A fresh prefix has no drm folder, which must give an empty list and not a failure.
TEST(WindowsApiMonitorsTest, NoDisplayFolderGivesNoMonitors) {
    test::TempPrefix prefix;
    EXPECT_TRUE(WindowsAPI::getAllMonitorsInfo().isEmpty());
}

TEST(WindowsApiMonitorsTest, ModelLosesEveryBlankSerialKeepsThem) {
    // Only the first 128-byte block is kept; the descriptor text fields at byte 77 and byte 95 are
    // then replaced, 13 bytes each.
    QByteArray edid = kDisplayEdid.left(128);
    edid.replace(77, 13, QByteArray("A B  C D     "));
    edid.replace(95, 13, QByteArray(" X Y\n        "));
    // _extractEDID returns the descriptor text as it is, trailing blanks included.
    EXPECT_EQ(WindowsAPI::_extractEDID(edid, 0xFF00), "A B  C D     ");
    test::TempPrefix prefix;
    addConnector(prefix, QStringLiteral("card0-DP-1"), "connected", edid);
    const QList<MonitorInfo> monitors = WindowsAPI::getAllMonitorsInfo();
    ASSERT_EQ(monitors.size(), 1);
    // Every blank and the newline are removed from the model, giving "XY", while the serial keeps
    // its spaces.
    EXPECT_EQ(monitors[0].model, "XY");
    EXPECT_EQ(monitors[0].serialNumber, "A B  C D     ");
}

} // namespace
} // namespace stelo
