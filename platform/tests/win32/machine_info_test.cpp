/*
 * Checks that the machine facts (system vendor, product name, CPU model) are read from DMI files
 * and /proc/cpuinfo under the sysroot, trimmed of surrounding blanks. Facts that are missing come
 * back empty. With the scratch folder in place, the sysroot is its sysroot subfolder, and with
 * STELO_SYSROOT unset the sysroot is /.
 */
#include "scratch_dir.h"

#include "win32/machine_info.h"
#include "win32/sysroot.h"

#include <gtest/gtest.h>

namespace stelo::win32 {
namespace {

TEST(MachineInfo, ReadsDmiAndCpuInfoBelowTheSysroot) {
    test::ScratchDir dir;
    dir.write("sysroot/sys/class/dmi/id/sys_vendor", "Example Computers Inc.\n");
    // The leading and trailing spaces and the newline are trimmed away.
    dir.write("sysroot/sys/class/dmi/id/product_name", "  Model 3D \n");
    // Only the model name of the first processor is reported.
    dir.write("sysroot/proc/cpuinfo", "processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                      "model name\t: Example CPU @ 3.00GHz\n\nprocessor\t: 1\n"
                                      "model name\t: Second CPU\n");
    EXPECT_EQ(systemManufacturer(), "Example Computers Inc.");
    EXPECT_EQ(systemProductName(), "Model 3D");
    EXPECT_EQ(cpuModelName(), "Example CPU @ 3.00GHz");
    EXPECT_EQ(sysrootPath("/proc/cpuinfo"), dir.root() / "sysroot" / "proc" / "cpuinfo");
}

TEST(MachineInfo, UnreadableFactsAreEmpty) {
    test::ScratchDir dir;
    // The file exists but has no model name line, and the DMI files are absent.
    dir.write("sysroot/proc/cpuinfo", "processor\t: 0\nflags\t: fpu\n");
    EXPECT_EQ(systemManufacturer(), "");
    EXPECT_EQ(systemProductName(), "");
    EXPECT_EQ(cpuModelName(), "");
}

TEST(MachineInfo, TheSysrootDefaultsToTheRoot) {
    test::ScratchDir dir;
    dir.unsetEnv("STELO_SYSROOT");
    EXPECT_EQ(sysrootRoot(), std::filesystem::path("/"));
    EXPECT_EQ(sysrootPath("/proc/cpuinfo"), std::filesystem::path("/proc/cpuinfo"));
}

} // namespace
} // namespace stelo::win32
