/*
 * Tests how WindowsAPI reads the machine's identity from Linux files under the prefix's sysroot:
 * the board serial from the DMI folder, the graphics adapter through PCI device folders and a
 * pci.ids database, and the MAC address from the network interface folders. Each case writes its
 * files through test::TempPrefix and reads them back through WindowsAPI. The processor id is
 * checked against the kernel's own /proc/cpuinfo, and a sysroot that does not exist must make
 * every value empty.
 */
#include "utils/windows/windows_api.h"

#include "support/temp_prefix.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace stelo {
namespace {

// In this format vendor lines start in column 0, device lines with one tab and subsystem lines
// with two; the "C 03" class section must not be read as a vendor. Device 2206 appears under two
// vendors, so a lookup has to stay within the matched vendor.
const QByteArray kPciIdsExcerpt = "#\n"
                                  "#\tList of PCI ID's\n"
                                  "#\n"
                                  "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
                                  "\t2206  Not this one\n"
                                  "10de  NVIDIA Corporation\n"
                                  "\t0008  NV1 [STG2000X-B Series]\n"
                                  "\t2206  GA102 [GeForce RTX 3080]\n"
                                  "\t\t10de 1467  GA102 [GeForce RTX 3080]\n"
                                  "\t2207  GA102 [GeForce RTX 3070 Ti]\n"
                                  "8086  Intel Corporation\n"
                                  "\t3e9b  CoffeeLake-H GT2 [UHD Graphics 630]\n"
                                  "C 03  Display controller\n"
                                  "\t00  VGA compatible controller\n";

struct PciDevice {
    const char *address;
    const char *pciClass;
    const char *vendor;
    const char *device;
};

// Writes the class, vendor and device files of one PCI device, each with a trailing newline as the
// kernel gives them.
void addPciDevice(test::TempPrefix &prefix, const PciDevice &device) {
    const QString dir = QStringLiteral("sysroot/sys/bus/pci/devices/") + QLatin1String(device.address);
    prefix.writeFile(dir + QStringLiteral("/class"), QByteArray(device.pciClass) + '\n');
    prefix.writeFile(dir + QStringLiteral("/vendor"), QByteArray(device.vendor) + '\n');
    prefix.writeFile(dir + QStringLiteral("/device"), QByteArray(device.device) + '\n');
}

TEST(WindowsApiIdentityTest, BoardSerialIsReturnedUntrimmed) {
    const struct {
        const char *label;
        // A folder at the file's path makes the read fail, which must give an empty serial.
        std::optional<QByteArray> content; // nothing: board_serial is a folder, so reading fails
        QString expected;
    } cases[] = {
        {"blanks kept", QByteArray("  BSN 42  \n"), "  BSN 42  "},
        {"only one newline dropped", QByteArray("X\n\n"), "X\n"},
        {"no newline", QByteArray("ABC"), "ABC"},
        {"unreadable", std::nullopt, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        test::TempPrefix prefix;
        if (c.content) {
            prefix.writeFile(QStringLiteral("sysroot/sys/class/dmi/id/board_serial"), *c.content);
        } else {
            QDir().mkpath(prefix.sysroot() + QStringLiteral("/sys/class/dmi/id/board_serial"));
        }
        EXPECT_EQ(WindowsAPI::getMotherBoardSn(), c.expected);
    }
    // A fresh prefix has no board_serial file at all, which must also give an empty serial.
    test::TempPrefix empty;
    EXPECT_EQ(WindowsAPI::getMotherBoardSn(), "");
}

TEST(WindowsApiIdentityTest, GraphicsAdapterNamedThroughPciIds) {
    // Class 0x060400 is not a display class, so the bridge is never picked.
    const PciDevice bridge{"0000:00:01.0", "0x060400", "0x8086", "0x1901"};
    const PciDevice intel{"0000:00:02.0", "0x030000", "0x8086", "0x3e9b"};
    const PciDevice nvidia{"0000:01:00.0", "0x030000", "0x10de", "0x2206"};
    // Class 0x030200 is still in the display class 03, so this device is picked even though its id
    // is not in the database.
    const PciDevice unknownDevice{"0000:01:00.0", "0x030200", "0x10de", "0xffff"};
    const struct {
        const char *label;
        std::vector<PciDevice> devices;
        bool withDatabase;
        QString expected;
    } cases[] = {
        {"first display controller by address",
         {bridge, nvidia, intel},
         true,
         "Intel Corporation CoffeeLake-H GT2 [UHD Graphics 630]"},
        {"device under its own vendor",
         {bridge, nvidia},
         true,
         "NVIDIA Corporation GA102 [GeForce RTX 3080]"},
        {"device missing from the database", {unknownDevice}, true, "NVIDIA Corporation Device ffff"},
        {"no database", {nvidia}, false, "Vendor 10de Device 2206"},
        {"no display controller", {bridge}, true, ""},
    };
    // Each case gets its own prefix, so devices and the database never carry over from one case to
    // the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        test::TempPrefix prefix;
        for (const PciDevice &device : c.devices) {
            addPciDevice(prefix, device);
        }
        if (c.withDatabase) {
            prefix.writeFile(QStringLiteral("sysroot/usr/share/misc/pci.ids"), kPciIdsExcerpt);
        }
        EXPECT_EQ(WindowsAPI::getGpuModel(), c.expected);
    }
}

struct NetInterface {
    const char *name;
    int ifindex;
    const char *flags;
    std::optional<QByteArray> address;
};

// Writes the ifindex, flags and, when given, address files of one interface; tunnel entries with
// no address get no address file.
void addInterface(test::TempPrefix &prefix, const NetInterface &net) {
    const QString dir = QStringLiteral("sysroot/sys/class/net/") + QLatin1String(net.name);
    prefix.writeFile(dir + QStringLiteral("/ifindex"), QByteArray::number(net.ifindex) + '\n');
    prefix.writeFile(dir + QStringLiteral("/flags"), QByteArray(net.flags) + '\n');
    if (net.address) {
        prefix.writeFile(dir + QStringLiteral("/address"), *net.address + '\n');
    }
}

TEST(WindowsApiIdentityTest, MacAddressOfTheFirstEnabledAdapter) {
    // Flags 0x9 have the loopback bit (0x8) set, so this interface is skipped even though it is
    // up.
    const NetInterface loopback{"lo", 1, "0x9", QByteArray("00:00:00:00:00:00")};
    const NetInterface tunnel{"tun0", 2, "0x1091", std::nullopt};
    // Flags 0x1002 lack the up bit (0x1), so this interface counts as down.
    const NetInterface bridgeDown{"docker0", 3, "0x1002", QByteArray("02:42:ac:11:00:01")};
    const NetInterface wifi{"wlan0", 4, "0x1003", QByteArray("aa:bb:cc:dd:ee:0f")};
    const NetInterface wired{"eth0", 5, "0x1003", QByteArray("aa:bb:cc:dd:ee:01")};
    const struct {
        const char *label;
        std::vector<NetInterface> interfaces;
        QString expected;
    } cases[] = {
        {"index order, skipping loopback, down and address-less ones",
         {loopback, tunnel, bridgeDown, wired, wifi},
         "AA:BB:CC:DD:EE:0F"},
        {"only loopback and down", {loopback, bridgeDown}, ""},
        {"nothing", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        test::TempPrefix prefix;
        for (const NetInterface &net : c.interfaces) {
            addInterface(prefix, net);
        }
        EXPECT_EQ(WindowsAPI::getMacAddress(), c.expected);
    }
}

// valid is set only when all four fields were found in the first processor's block.
struct CpuInfo {
    bool valid = false;
    quint32 family = 0;
    quint32 model = 0;
    quint32 stepping = 0;
    QStringList flags;
};

// The first processor's entry of the kernel's /proc/cpuinfo.
CpuInfo readCpuInfo() {
    QFile file(QStringLiteral("/proc/cpuinfo"));
    CpuInfo cpu;
    if (!file.open(QIODevice::ReadOnly)) {
        return cpu;
    }
    int found = 0;
    // /proc files report a size of 0, so the whole content is read with readAll before it is
    // split.
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // A blank line ends a processor's block; the check on found skips any blank lines before
        // the first key.
        if (line.trimmed().isEmpty() && found > 0) {
            break;
        }
        // The key is the text before the first colon, trimmed, so "model name" stays apart from
        // "model".
        const QString key = line.section(QLatin1Char(':'), 0, 0).trimmed();
        const QString value = line.section(QLatin1Char(':'), 1).trimmed();
        if (key == QLatin1String("cpu family")) {
            cpu.family = value.toUInt();
            ++found;
        } else if (key == QLatin1String("model")) {
            cpu.model = value.toUInt();
            ++found;
        } else if (key == QLatin1String("stepping")) {
            cpu.stepping = value.toUInt();
            ++found;
        } else if (key == QLatin1String("flags")) {
            cpu.flags = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            ++found;
        }
    }
    // A key that is missing leaves found below 4, so cpu.valid is false and the test stops at its
    // assertion.
    cpu.valid = found == 4;
    return cpu;
}

// Runs on the real processor: the id is 16 upper-case hex digits, the feature flags in the first 8
// and the processor signature in the last 8.
TEST(WindowsApiIdentityTest, ProcessorIdInWmiForm) {
    test::TempPrefix prefix;
    const QString id = WindowsAPI::getProcessorId();
#if defined(__x86_64__) || defined(__i386__)
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(id).hasMatch())
        << id.toStdString();
    // A second call must give the same id.
    EXPECT_EQ(WindowsAPI::getProcessorId(), id);
    // The feature flags come first, the processor signature last: checked against what the
    // kernel read of the same processor.
    const quint32 features = id.left(8).toUInt(nullptr, 16);
    const quint32 signature = id.mid(8).toUInt(nullptr, 16);
    const CpuInfo cpu = readCpuInfo();
    ASSERT_TRUE(cpu.valid);
    // Stepping is bits 0 to 3 of the signature.
    EXPECT_EQ(signature & 0xF, cpu.stepping);
    const quint32 baseFamily = (signature >> 8) & 0xF;
    // The base family is bits 8 to 11; only when it is 0xF are the extended family bits 20 to 27
    // added.
    const quint32 family = baseFamily == 0xF ? baseFamily + ((signature >> 20) & 0xFF) : baseFamily;
    EXPECT_EQ(family, cpu.family);
    // For families 6 and 0xF the extended model bits 16 to 19 form the high nibble of the model;
    // otherwise the model is bits 4 to 7 alone.
    const quint32 model = (baseFamily == 0x6 || baseFamily == 0xF)
                              ? (((signature >> 16) & 0xF) << 4) | ((signature >> 4) & 0xF)
                              : (signature >> 4) & 0xF;
    EXPECT_EQ(model, cpu.model);
    // Feature bit 0 must match the kernel's "fpu" flag and bit 26 its "sse2" flag.
    EXPECT_EQ((features & 0x1) != 0, cpu.flags.contains(QStringLiteral("fpu")));
    EXPECT_EQ((features & (1U << 26)) != 0, cpu.flags.contains(QStringLiteral("sse2")));
#else
    // On processors other than x86 no id can be read, so it must be empty.
    EXPECT_EQ(id, "");
#endif
}

TEST(WindowsApiIdentityTest, MissingSysrootGivesEmptyIdentities) {
    test::TempPrefix prefix;
    // STELO_SYSROOT points at a folder that does not exist, and every identity, the processor id
    // included, must then be empty.
    prefix.env().set("STELO_SYSROOT", (prefix.root() + QStringLiteral("/no-such-folder")).toUtf8());
    EXPECT_EQ(WindowsAPI::getMotherBoardSn(), "");
    EXPECT_EQ(WindowsAPI::getGpuModel(), "");
    EXPECT_EQ(WindowsAPI::getMacAddress(), "");
    EXPECT_EQ(WindowsAPI::getProcessorId(), "");
}

} // namespace
} // namespace stelo
