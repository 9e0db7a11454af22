#pragma once

// A fixture machine for the report tests: a "Stereo Book 15" with a 3D display controller id
// in the registry, one display, a processor, a graphics adapter, a board serial and a wired
// adapter, all as files under the test's prefix and sysroot.

#include "manager/environment/environment.h"
#include "manager/report/report_utils.h"

#include "support/await.h"
#include "support/display_fixture.h"
#include "support/temp_prefix.h"

#include <memory>

namespace stelo::test {

inline void writeReportMachine(TempPrefix &prefix) {
    prefix.writeFile(QStringLiteral("sysroot/etc/os-release"),
                     "NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\n");
    prefix.writeFile(QStringLiteral("sysroot/sys/class/dmi/id/product_name"), "Stereo Book 15\n");
    prefix.writeFile(QStringLiteral("sysroot/sys/class/dmi/id/board_serial"), "BRD-77\n");
    prefix.writeFile(QStringLiteral("sysroot/proc/cpuinfo"),
                     "processor\t: 0\nmodel name\t: Example CPU 9000\n");
    const QString gpu = QStringLiteral("sysroot/sys/bus/pci/devices/0000:01:00.0");
    prefix.writeFile(gpu + QStringLiteral("/class"), "0x030000\n");
    prefix.writeFile(gpu + QStringLiteral("/vendor"), "0x10de\n");
    prefix.writeFile(gpu + QStringLiteral("/device"), "0x2206\n");
    prefix.writeFile(QStringLiteral("sysroot/usr/share/misc/pci.ids"),
                     "10de  NVIDIA Corporation\n\t2206  GA102 [GeForce RTX 3080]\n");
    const QString wired = QStringLiteral("sysroot/sys/class/net/eth0");
    prefix.writeFile(wired + QStringLiteral("/ifindex"), "2\n");
    prefix.writeFile(wired + QStringLiteral("/flags"), "0x1003\n");
    prefix.writeFile(wired + QStringLiteral("/address"), "aa:bb:cc:dd:ee:01\n");
    addConnector(prefix, QStringLiteral("card0-DP-1"), "connected", kDisplayEdid);
    prefix.writeFile(QStringLiteral("system.reg"), "WINE REGISTRY Version 2\n"
                                                   ";; All keys relative to \\\\Machine\n\n"
                                                   "[Software\\\\BOE] 1700000000\n"
                                                   "\"MACHINE_MCU_UUID\"=\"MCU-7781\"\n");
}

// The environment of the fixture machine, started, with its display chosen.
inline std::unique_ptr<Environment> startedEnvironment() {
    auto environment = Environment::create(EnvironmentSources::machine());
    await(environment->init());
    environment->setSupportMonitor(std::nullopt);
    return environment;
}

// The machine's own sources over the fixture, with a fixed IP address and a 3D driver whose
// version the test controls.
inline ReportSources fixtureSources(Environment &environment, std::optional<QString> &driverVersion) {
    ReportSources sources = ReportSources::machine();
    sources.environment = [&environment]() -> Environment & {
        return environment;
    };
    sources.ipAddress = [] {
        return std::optional<QString>(QStringLiteral("192.168.1.20"));
    };
    sources.aiDriverVersion = [&driverVersion] {
        return driverVersion;
    };
    return sources;
}

} // namespace stelo::test
