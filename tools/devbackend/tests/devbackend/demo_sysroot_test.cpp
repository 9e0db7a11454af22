#include "demo_sysroot.h"
#include "utils/windows/windows_api.h"

#include "support/temp_prefix.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(DemoSysroot, ShowsTheRecognisedDisplayBoardAndAdapter) {
    test::TempPrefix prefix;
    // Written twice: the second start replaces its own files and link.
    devbackend::DemoSysroot::write(prefix.sysroot());
    devbackend::DemoSysroot::write(prefix.sysroot());

    const QList<MonitorInfo> monitors = WindowsAPI::getAllMonitorsInfo();
    ASSERT_EQ(monitors.size(), 1);
    EXPECT_EQ(monitors[0].manufacturer, QStringLiteral("BOE"));
    EXPECT_EQ(monitors[0].model, QStringLiteral("StereoView27"));
    EXPECT_EQ(monitors[0].serialNumber, QStringLiteral("SV27A0042"));
    EXPECT_EQ(WindowsAPI::getMotherBoardSn(), QStringLiteral("DW-5SB15-0042"));
    EXPECT_EQ(WindowsAPI::getMacAddress(), QStringLiteral("02:00:5E:10:00:42"));
    // The EDID block is whole: 128 bytes whose sum is 0.
    const QByteArray edid = devbackend::DemoSysroot::displayEdid();
    ASSERT_EQ(edid.size(), 128);
    char sum = 0;
    for (const char byte : edid) {
        sum = char(sum + byte);
    }
    EXPECT_EQ(sum, 0);
}

} // namespace
} // namespace stelo
