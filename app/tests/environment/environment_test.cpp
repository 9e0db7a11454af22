/*
 * Checks the environment object that gathers the app's version, operating system, board and
 * display facts and its backend addresses, built by Environment::create from a set of replaceable
 * sources. Most tests start from fixtureMachine, then override single sources to force missing,
 * failing or chosen values. SetUp writes os-release, DMI and registry files into the temporary
 * prefix and sets the global Dimension before any environment is made. Sources are read only when
 * init is awaited, which started does; an environment that is created but not started keeps its
 * defaults.
 */
#include "dimension/dimension.h"
#include "flavors/f.h"
#include "manager/environment/environment.h"

#include "support/await.h"
#include "support/display_fixture.h"
#include "support/temp_prefix.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <stdexcept>
#include <vector>

namespace stelo {
namespace {

// The AUO panel has no serial and the BOE one has one. The support-monitor test relies on this
// difference to show which display can give an identity.
const QList<MonitorInfo> twoDisplays{
    {QStringLiteral("AUO"), QStringLiteral("B156HAN"), QString()},
    {QStringLiteral("BOE"), QStringLiteral("SB15-3D"), QStringLiteral("SN 0042")},
};

// The parts of the machine not read from the fixture tree: the board serial and two displays.
EnvironmentSources fixtureMachine() {
    // Starts from the real readers, so the os-release, DMI and registry files written into the
    // prefix are still read; only the two sources below are replaced.
    EnvironmentSources sources = EnvironmentSources::machine();
    sources.motherBoardSn = [] {
        return QStringLiteral("BRD123");
    };
    sources.allMonitorsInfo = [] {
        return twoDisplays;
    };
    return sources;
}

class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Dimension is a process-wide singleton, so each test resets it; the base-URL test below
        // rewrites it case by case.
        Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
        // NAME and VERSION here combine into the expected os() text, Debian GNU/Linux 12
        // (bookworm).
        prefix.writeFile(
            QStringLiteral("sysroot/etc/os-release"),
            "# fixture\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n");
        // A "Stereo Book 15" whose 3D display controller wrote its id to the registry.
        prefix.writeFile(QStringLiteral("sysroot/sys/class/dmi/id/sys_vendor"), "Orvex\n");
        // Its spaces are dropped when it prefixes the board and MCU ids, as in
        // StereoBook15:BRD123.
        prefix.writeFile(QStringLiteral("sysroot/sys/class/dmi/id/product_name"), "Stereo Book 15\n");
        // A registry file in Wine's text format whose BOE key holds the MCU id; a later test
        // removes it to leave the MCU identity null.
        prefix.writeFile(QStringLiteral("system.reg"), "WINE REGISTRY Version 2\n"
                                                       ";; All keys relative to \\\\Machine\n\n"
                                                       "[Software\\\\BOE] 1700000000\n"
                                                       "\"MACHINE_MCU_UUID\"=\"MCU-7781\"\n");
    }

    // A failed init is recorded as a test failure, but the environment is still returned so the
    // test can go on checking which fields were set.
    std::unique_ptr<Environment> started(EnvironmentSources sources) {
        auto environment = Environment::create(std::move(sources));
        EXPECT_TRUE(test::await(environment->init()));
        return environment;
    }

    test::TempPrefix prefix;
};

// Nothing has been initialised yet: every getter gives an empty or zero default and dataReady
// stays false.
TEST_F(EnvironmentTest, EveryFieldHasASafeValueBeforeStartUp) {
    const auto environment = Environment::create(fixtureMachine());
    EXPECT_EQ(environment->buildNumber(), 0);
    EXPECT_EQ(environment->versionName(), QString());
    EXPECT_EQ(environment->versionCode(), 0);
    EXPECT_EQ(environment->os(), QString());
    EXPECT_EQ(environment->deviceIds(), DeviceIds{});
    EXPECT_TRUE(environment->monitors().isEmpty());
    EXPECT_EQ(environment->modJsonUrl(), QString());
    EXPECT_FALSE(environment->dataReady());
}

TEST_F(EnvironmentTest, StartUpReadsVersionOsMachineAndIdentities) {
    const auto environment = started(fixtureMachine());
    EXPECT_EQ(environment->buildNumber(), 1'000'000);
    EXPECT_EQ(environment->versionName(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(environment->versionCode(), 1'000'000'000);
    EXPECT_EQ(environment->os(), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(environment->deviceManufacture(), QStringLiteral("Orvex"));
    EXPECT_EQ(environment->deviceProductName(), QStringLiteral("Stereo Book 15"));
    EXPECT_EQ(environment->arch(), QStringLiteral("x86"));
    EXPECT_EQ(environment->monitors(), twoDisplays);
    // Monitor is null because no support monitor has been chosen yet. MCU and MainBoard each join
    // the space-free product name to the registry MCU id and to the board serial.
    EXPECT_EQ(environment->deviceIds().toString(),
              QStringLiteral("Monitor:null, MCU:StereoBook15:MCU-7781, MainBoard:StereoBook15:BRD123"));
}

TEST_F(EnvironmentTest, StartUpReadsTheMachineOffTheUiThread) {
    // Each read notes its thread; the registry's among them (the display controller's id).
    auto threads = std::make_shared<std::vector<QThread *>>();
    // Wraps a source so that each call first records the calling thread and then forwards its
    // arguments unchanged. The generic lambda fits sources with and without parameters.
    const auto noting = [threads](auto read) {
        return [threads, read](const auto &...arguments) {
            threads->push_back(QThread::currentThread());
            return read(arguments...);
        };
    };
    EnvironmentSources sources = fixtureMachine();
    sources.executableVersion = noting(sources.executableVersion);
    sources.windowsInfo = noting(sources.windowsInfo);
    sources.manufacture = noting(sources.manufacture);
    sources.productName = noting(sources.productName);
    sources.localMachineValue = noting(sources.localMachineValue);
    sources.motherBoardSn = noting(sources.motherBoardSn);
    sources.allMonitorsInfo = noting(sources.allMonitorsInfo);
    const auto environment = started(sources);
    // Exactly seven calls are recorded across the seven wrapped sources, and none of them may run
    // on the thread that owns the application object.
    ASSERT_EQ(threads->size(), 7u);
    for (QThread *thread : *threads) {
        EXPECT_NE(thread, QCoreApplication::instance()->thread());
    }
    // The registry read still produces the MCU id when it goes through the wrapped
    // localMachineValue.
    EXPECT_EQ(environment->getBoeMcuUUID(), QStringLiteral("MCU-7781"));
}

TEST_F(EnvironmentTest, DisplaysAndBoardSerialComeFromTheSysroot) {
    // Uses only real readers, so the display list comes from this connector's EDID and the board
    // serial from the DMI file. The manufacturer checked below is the one the fixture EDID
    // carries.
    test::addConnector(prefix, QStringLiteral("card0-DP-1"), "connected", test::kDisplayEdid);
    prefix.writeFile(QStringLiteral("sysroot/sys/class/dmi/id/board_serial"), "BRD 77\n");
    const auto environment = started(EnvironmentSources::machine());
    ASSERT_EQ(environment->monitors().size(), 1);
    EXPECT_EQ(environment->monitors().first().manufacturer, QStringLiteral("DEL"));
    // The serial keeps its inner space, while the product name loses its spaces.
    EXPECT_EQ(environment->deviceIds().mainBoard, QStringLiteral("StereoBook15:BRD 77"));
}

TEST_F(EnvironmentTest, MissingMachineFactsGiveEmptySerialsAndAbsentIds) {
    // Without the registry file the MCU id is absent and prints as null. An empty board serial
    // still yields a MainBoard id with nothing after the colon.
    QFile::remove(prefix.root() + QStringLiteral("/system.reg"));
    EnvironmentSources sources = fixtureMachine();
    sources.motherBoardSn = [] {
        return QString();
    };
    sources.allMonitorsInfo = [] {
        return QList<MonitorInfo>();
    };
    const auto environment = started(sources);
    EXPECT_EQ(environment->deviceIds().toString(),
              QStringLiteral("Monitor:null, MCU:null, MainBoard:StereoBook15:"));
    EXPECT_EQ(environment->getBoeMcuUUID(), QString());
}

// Each source is read on its own. A throwing source leaves only its own fields at their defaults,
// and init still completes with dataReady true.
TEST_F(EnvironmentTest, AFailingStepLeavesTheOthersSet) {
    EnvironmentSources sources = fixtureMachine();
    sources.windowsInfo = []() -> WindowsInfo {
        throw std::runtime_error("no device information");
    };
    sources.allMonitorsInfo = []() -> QList<MonitorInfo> {
        throw std::runtime_error("no displays");
    };
    const auto environment = started(sources);
    EXPECT_TRUE(environment->dataReady());
    EXPECT_EQ(environment->os(), QString());
    EXPECT_EQ(environment->deviceProductName(), QStringLiteral("Stereo Book 15"));
    EXPECT_TRUE(environment->monitors().isEmpty());
    EXPECT_EQ(environment->deviceIds().mainBoard, QStringLiteral("StereoBook15:BRD123"));
}

TEST_F(EnvironmentTest, OsReleaseFallsBackAndParsesQuoting) {
    // With etc/os-release gone and no usr/lib/os-release yet, productName is empty.
    QFile::remove(prefix.sysroot() + QStringLiteral("/etc/os-release"));
    EXPECT_EQ(DeviceInfo::windowsInfo().productName, QString());
    // This is the fallback file. Single quotes are stripped, an unquoted value is taken as it
    // stands, and when VERSION is absent VERSION_ID becomes the display version.
    prefix.writeFile(QStringLiteral("sysroot/usr/lib/os-release"), "NAME='Fixture OS'\nVERSION_ID=3.1\n");
    const WindowsInfo fallback = DeviceInfo::windowsInfo();
    EXPECT_EQ(fallback.productName, QStringLiteral("Fixture OS"));
    EXPECT_EQ(fallback.displayVersion, QStringLiteral("3.1"));
    // With no NAME line the product name defaults to Linux. Backslash-escaped quotes inside a
    // double-quoted value are unescaped.
    const WindowsInfo escaped = DeviceInfo::parseOsRelease("VERSION=\"1 \\\"x\\\"\"\n");
    EXPECT_EQ(escaped.productName, QStringLiteral("Linux"));
    EXPECT_EQ(escaped.displayVersion, QStringLiteral("1 \"x\""));
}

TEST_F(EnvironmentTest, VersionCodeFollowsTheExecutablesVersionName) {
    EnvironmentSources sources = fixtureMachine();
    sources.executableVersion = [] {
        return ExecutableVersion{1'023'004, QStringLiteral("1.2.3.4")};
    };
    const auto environment = started(sources);
    EXPECT_EQ(environment->buildNumber(), 1'023'004);
    EXPECT_EQ(environment->versionCode(), 1'002'003'004);

    sources.executableVersion = [] {
        return ExecutableVersion{};
    };
    EXPECT_EQ(started(sources)->versionCode(), 0) << "an unreadable version gives 1.0 and code 0";
}

TEST_F(EnvironmentTest, SupportMonitorChoosesTheRecognisedDisplay) {
    const auto environment = started(fixtureMachine());
    // With no binding, the BOE display, the one with a serial, gives the monitor identity as
    // model:serial.
    environment->setSupportMonitor(std::nullopt);
    EXPECT_EQ(environment->deviceIds().monitor, QStringLiteral("SB15-3D:SN 0042"));

    // The lowercase model does not match BOE's SB15-3D, and the identity stays what it was with no
    // binding.
    environment->setSupportMonitor(MonitorBindInfo{QStringLiteral("sb15-3d"), QStringLiteral("BOE")});
    EXPECT_EQ(environment->deviceIds().monitor, QStringLiteral("SB15-3D:SN 0042"))
        << "matching is case-sensitive";

    // The AUO display matches but has no serial, so the monitor identity becomes absent instead of
    // a model with an empty serial.
    environment->setSupportMonitor(MonitorBindInfo{QStringLiteral("B156HAN"), QStringLiteral("AUO")});
    EXPECT_EQ(environment->deviceIds().monitor, std::nullopt)
        << "a display without serial clears the identity";

    environment->setSupportMonitor(MonitorBindInfo{QStringLiteral("SB15-3D"), QStringLiteral("BOE")});
    EXPECT_EQ(environment->deviceIds().monitor, QStringLiteral("SB15-3D:SN 0042"));
    // Choosing a monitor leaves the MCU identity unchanged.
    EXPECT_EQ(environment->deviceIds().mcu, QStringLiteral("StereoBook15:MCU-7781"));
}

TEST_F(EnvironmentTest, ModJsonUrlComesFromTheBackendTheCacheOrTheBuild) {
    QString cache;
    EnvironmentSources sources = fixtureMachine();
    // Captured by reference, so changing cache below changes what the next resolution reads.
    sources.lastModUrl = [&cache] {
        return cache;
    };
    sources.defaultModJsonUrl = [] {
        return QStringLiteral("https://storage.example/release/mods.json");
    };
    const auto environment = Environment::create(sources);

    // The order of preference is the backend's address, then the cached last address, then the
    // build default. Each set call resolves again, as the cache change between the calls shows.
    environment->setSupportDeviceModJsonUrl(std::nullopt);
    EXPECT_EQ(environment->modJsonUrl(), QStringLiteral("https://storage.example/release/mods.json"));
    cache = QStringLiteral("http://cached/mods.json");
    environment->setSupportDeviceModJsonUrl(std::nullopt);
    EXPECT_EQ(environment->modJsonUrl(), QStringLiteral("http://cached/mods.json"));
    environment->setSupportDeviceModJsonUrl(QStringLiteral("http://backend/mods.json"));
    EXPECT_EQ(environment->modJsonUrl(), QStringLiteral("http://backend/mods.json"));
    // An empty but present backend address is kept as it is; only an absent one falls back.
    environment->setSupportDeviceModJsonUrl(QString(""));
    EXPECT_EQ(environment->modJsonUrl(), QString(""));
}

TEST_F(EnvironmentTest, WithoutAnAddressOrAPreferenceTheBuildsDefaultIsUsed) {
    const auto environment = Environment::create(EnvironmentSources::machine());
    environment->setSupportDeviceModJsonUrl(std::nullopt);
    EXPECT_EQ(environment->modJsonUrl(), F::defaultModJsonUrl());
    EXPECT_FALSE(environment->modJsonUrl().isEmpty());
}

TEST(EnvironmentBaseUrlTest, HostFollowsServerEnvironmentAndRegion) {
    struct Case {
        const char *region;
        const char *serverEnv;
        const char *baseUrl;
        bool productEnv;
    };
    // The cn region appends /api to its host. Beta counts as a product environment and takes the
    // release host, as production does.
    const QList<Case> cases{
        {"cn", "beta", "https://cn.release/api", true},
        {"cn", "production", "https://cn.release/api", true},
        {"cn", "test", "https://cn.test/api", false},
        {"fn", "test", "https://global.test", false},
        {"fn", "production", "https://global.release", true},
    };
    const auto environment = Environment::create(EnvironmentSources::machine());
    environment->setBackendHosts({QStringLiteral("https://cn.test"), QStringLiteral("https://global.test"),
                                  QStringLiteral("https://cn.release"),
                                  QStringLiteral("https://global.release")});
    for (const Case &c : cases) {
        // The same environment is reused, so getBaseUrl and isProductEnv read the Dimension when
        // called, not when the environment was created.
        Dimension::getInstance().initDimensionFrom({c.region, "quorra", "stelo", c.serverEnv, "official"});
        EXPECT_EQ(environment->getBaseUrl(), QLatin1String(c.baseUrl)) << c.region << " " << c.serverEnv;
        EXPECT_EQ(environment->isProductEnv(), c.productEnv);
    }
}

} // namespace
} // namespace stelo
