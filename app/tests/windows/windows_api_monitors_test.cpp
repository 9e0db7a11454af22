#include "utils/windows/windows_api.h"

#include "support/temp_prefix.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

// A 27-inch 4K display's EDID with its CEA extension, as read from sysfs: a timing descriptor,
// the serial-number, monitor-name and range-limit descriptors, valid checksums.
const QByteArray kDisplayEdid =
    QByteArray::fromHex("00FFFFFFFFFFFF0010ACD4A04C4B30321E1E0104B53C22783BEE91A3544C9926"
                        "0F5054A54B00D1C0714F81C081408180A9C0B30001014DD000A0F0703E803020"
                        "3500544F2100001A000000FF00473550515230330A2020202020000000FC0044"
                        "454C4C205532373230510A20000000FD00314B1D711C000A20202020202001C1"
                        "02031DF1509005040302071601141F121320212223080783010000E305C00056"
                        "5E00A0A0A0295030203500544F2100001A08E80030F2705A80B0588A00544F21"
                        "00001E0000000000000000000000000000000000000000000000000000000000"
                        "0000000000000000000000000000000000000000000000000000000000000088");

// The first 18 bytes of a block from SAM with serial 0x00000201 and no descriptors.
const QByteArray kShortEdid = QByteArray::fromHex("00FFFFFFFFFFFF004C2D0000010200000000");

void addConnector(test::TempPrefix &prefix, const QString &name, const QByteArray &status,
                  const QByteArray &edid) {
    const QString dir = QStringLiteral("sysroot/sys/class/drm/") + name;
    prefix.writeFile(dir + QStringLiteral("/status"), status + '\n');
    prefix.writeFile(dir + QStringLiteral("/edid"), edid);
}

TEST(WindowsApiMonitorsTest, RealEdidGivesCodeModelAndSerial) {
    for (int block = 0; block < kDisplayEdid.size() / 128; ++block) {
        int sum = 0;
        for (int i = 0; i < 128; ++i) {
            sum += static_cast<quint8>(kDisplayEdid[block * 128 + i]);
        }
        ASSERT_EQ(sum % 256, 0) << "block " << block;
    }
    test::TempPrefix prefix;
    addConnector(prefix, QStringLiteral("card0-DP-1"), "connected", kDisplayEdid);
    addConnector(prefix, QStringLiteral("card0-HDMI-A-1"), "disconnected", QByteArray());

    const QList<MonitorInfo> monitors = WindowsAPI::getAllMonitorsInfo();

    ASSERT_EQ(monitors.size(), 1);
    EXPECT_EQ(monitors[0], (MonitorInfo{"DEL", "DELLU2720Q", "G5PQR03"}));
    EXPECT_EQ(monitors[0].toString(),
              "MonitorInfo{manufacturer: DEL, model: DELLU2720Q, serialNumber: G5PQR03}");
}

TEST(WindowsApiMonitorsTest, ConnectedDisplaysInConnectorOrder) {
    test::TempPrefix prefix;
    prefix.writeFile(QStringLiteral("sysroot/sys/class/drm/version"), "drm 1.1.0\n");
    prefix.writeFile(QStringLiteral("sysroot/sys/class/drm/card0/dev"), "226:0\n");
    addConnector(prefix, QStringLiteral("card0-DP-10"), "connected", kShortEdid);
    addConnector(prefix, QStringLiteral("card0-DP-2"), "connected", kDisplayEdid);
    // A disconnected connector is left out even when it still shows an EDID.
    addConnector(prefix, QStringLiteral("card0-HDMI-A-1"), "disconnected", kDisplayEdid);
    // A connected display without an EDID gives no record.
    addConnector(prefix, QStringLiteral("card0-eDP-1"), "connected", QByteArray());

    const QList<MonitorInfo> monitors = WindowsAPI::getAllMonitorsInfo();

    const QList<MonitorInfo> expected{{"DEL", "DELLU2720Q", "G5PQR03"}, {"SAM", "", "513"}};
    EXPECT_EQ(monitors, expected);
}

TEST(WindowsApiMonitorsTest, NoDisplayFolderGivesNoMonitors) {
    test::TempPrefix prefix;
    EXPECT_TRUE(WindowsAPI::getAllMonitorsInfo().isEmpty());
}

TEST(WindowsApiMonitorsTest, ModelLosesEveryBlankSerialKeepsThem) {
    QByteArray edid = kDisplayEdid.left(128);
    edid.replace(77, 13, QByteArray("A B  C D     "));
    edid.replace(95, 13, QByteArray(" X Y\n        "));
    EXPECT_EQ(WindowsAPI::_extractEDID(edid, 0xFF00), "A B  C D     ");
    test::TempPrefix prefix;
    addConnector(prefix, QStringLiteral("card0-DP-1"), "connected", edid);
    const QList<MonitorInfo> monitors = WindowsAPI::getAllMonitorsInfo();
    ASSERT_EQ(monitors.size(), 1);
    EXPECT_EQ(monitors[0].model, "XY");
    EXPECT_EQ(monitors[0].serialNumber, "A B  C D     ");
}

} // namespace
} // namespace stelo
