/*
 * Tests the registry readers against a system.reg and user.reg written into a temporary prefix.
 * systemReg builds a machine hive with string values around the 512-character limit, a str(2) and
 * a dword value, and subkeys for enumeration that include a link key and a key whose name is 300
 * characters long. getRegistryKeyHandle gives a positive handle, or -1 when the key is missing.
 * Handles go to regQueryValue and enumSubKey and are released with regCloseKey, after which
 * queries on them fail. A last test reads machine facts from files under a sysroot folder.
 */
#include "support/temp_prefix.h"
#include "utils/windows/windows_api.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

// 600 characters, past the limit that the "TooLong" values test.
const QString kLong600 = QString(600, QLatin1Char('x'));
// A 300-character key name, too long to be read as a key.
const QString kName300 = QString(300, QLatin1Char('k'));

QByteArray systemReg() {
    // "Fits" is 511 characters and must come back whole; "TooLong512" and "TooLong600" must give
    // an empty string from getRegistryKeyValue.
    return QByteArray("WINE REGISTRY Version 2\n"
                      ";; All keys relative to \\\\Machine\n\n"
                      "[SOFTWARE\\\\BOE] 1700000000\n"
                      "\"MACHINE_MCU_UUID\"=\"0123-ABCD\"\n"
                      "\"Path\"=str(2):\"%ProgramFiles%\\\\Tool\"\n"
                      "\"Flag\"=dword:00000041\n"
                      "\"Fits\"=\"") +
           QByteArray(511, 'y') + "\"\n\"TooLong512\"=\"" + QByteArray(512, 'y') + "\"\n\"TooLong600\"=\"" +
           kLong600.toUtf8() +
           "\"\n"
           "[Software\\\\Games\\\\Alpha]\n\"InstallPath\"=\"C:\\\\Games\\\\Alpha\"\n"
           "[Software\\\\Games\\\\beta]\n\"InstallPath\"=\"C:\\\\Games\\\\Beta\"\n"
           "[Software\\\\Games\\\\Broken]\n#link\n\"SymbolicLinkValue\"=hex(6):5c,00,4e,00,6f,00\n"
           "[Software\\\\Games\\\\" +
           kName300.toUtf8() + "]\n\"InstallPath\"=\"C:\\\\never\"\n";
}

class WindowsRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_prefix.writeFile(QStringLiteral("system.reg"), systemReg());
        // The mixed-case key lets the user hive be queried with a key and value name in different
        // case.
        m_prefix.writeFile(QStringLiteral("user.reg"), "WINE REGISTRY Version 2\n"
                                                       "[Software\\\\Mixed\\\\CASE]\n\"Value\"=\"user\"\n");
    }

    test::TempPrefix m_prefix;
};

// Key and value names match regardless of case. Only plain strings that fit are returned; str(2),
// dword, missing values, and a key asked for in the wrong hive all give an empty string.
TEST_F(WindowsRegistryTest, GetRegistryKeyValueGivesOnlyTextsThatFitTheBuffer) {
    struct Case {
        qint64 hive;
        QString key;
        QString value;
        QString expected;
    };
    const QString boe = QStringLiteral("SOFTWARE\\BOE");
    const std::vector<Case> cases = {
        {WindowsAPI::HKEY_LOCAL_MACHINE, boe, QStringLiteral("MACHINE_MCU_UUID"),
         QStringLiteral("0123-ABCD")},
        {WindowsAPI::HKEY_LOCAL_MACHINE, QStringLiteral("software\\boe"), QStringLiteral("machine_mcu_uuid"),
         QStringLiteral("0123-ABCD")},
        {WindowsAPI::HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\mixed\\case"), QStringLiteral("VALUE"),
         QStringLiteral("user")},
        {WindowsAPI::HKEY_LOCAL_MACHINE, boe, QStringLiteral("Fits"), QString(511, QLatin1Char('y'))},
        {WindowsAPI::HKEY_LOCAL_MACHINE, boe, QStringLiteral("TooLong512"), QString()},
        {WindowsAPI::HKEY_LOCAL_MACHINE, boe, QStringLiteral("TooLong600"), QString()},
        {WindowsAPI::HKEY_LOCAL_MACHINE, boe, QStringLiteral("Path"), QString()},
        {WindowsAPI::HKEY_LOCAL_MACHINE, boe, QStringLiteral("Flag"), QString()},
        {WindowsAPI::HKEY_LOCAL_MACHINE, boe, QStringLiteral("Missing"), QString()},
        {WindowsAPI::HKEY_CURRENT_USER, boe, QStringLiteral("MACHINE_MCU_UUID"), QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WindowsAPI::getRegistryKeyValue(c.hive, c.key, c.value), c.expected)
            << c.value.toStdString();
    }
}

TEST_F(WindowsRegistryTest, RegQueryValueReadsAnyTypeAsTextAndEmptyOnFailure) {
    const qint64 key =
        WindowsAPI::getRegistryKeyHandle(WindowsAPI::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\BOE"));
    // ASSERT stops the test here, because every later query needs a valid handle.
    ASSERT_GT(key, 0);
    // The str(2) value comes back as stored, with %ProgramFiles% not expanded.
    EXPECT_EQ(WindowsAPI::regQueryValue(key, QStringLiteral("Path")), QStringLiteral("%ProgramFiles%\\Tool"));
    // A DWORD's bytes taken as UTF-16: 0x41 0x00 is "A".
    EXPECT_EQ(WindowsAPI::regQueryValue(key, QStringLiteral("Flag")), QStringLiteral("A"));
    EXPECT_EQ(WindowsAPI::regQueryValue(key, QStringLiteral("Fits")), QString(511, QLatin1Char('y')));
    // Too long for regQueryValue as well, so an empty string rather than a cut text.
    EXPECT_EQ(WindowsAPI::regQueryValue(key, QStringLiteral("TooLong600")), QString());
    EXPECT_EQ(WindowsAPI::regQueryValue(key, QStringLiteral("Missing")), QString());
    WindowsAPI::regCloseKey(key);
    // Once the handle is closed it no longer reads, so the query gives an empty string.
    EXPECT_EQ(WindowsAPI::regQueryValue(key, QStringLiteral("Path")), QString());
    EXPECT_EQ(
        WindowsAPI::getRegistryKeyHandle(WindowsAPI::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\None")),
        -1);
}

TEST_F(WindowsRegistryTest, EnumSubKeyWalksUntilTheFirstNegativeCode) {
    const qint64 games =
        WindowsAPI::getRegistryKeyHandle(WindowsAPI::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Games"));
    ASSERT_GT(games, 0);
    // Sorted by name ignoring case: Alpha, beta, Broken (a dangling link); the key with a
    // 300-character name is past the registry's limits and is not read at all.
    QStringList paths;
    qint64 code = 0;
    int index = 0;
    // The walk stops at the first code that is not positive. Alpha and beta give handles, and the
    // link key at index 2 yields -4, which leaves index at 2.
    for (; (code = WindowsAPI::enumSubKey(games, index)) > 0; ++index) {
        paths << WindowsAPI::regQueryValue(code, QStringLiteral("InstallPath"));
        WindowsAPI::regCloseKey(code);
    }
    EXPECT_EQ(paths, (QStringList{QStringLiteral("C:\\Games\\Alpha"), QStringLiteral("C:\\Games\\Beta")}));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(code, -4);
    // Index 3 is past the readable subkeys and gives -2. A negative index and a closed handle each
    // give -1.
    EXPECT_EQ(WindowsAPI::enumSubKey(games, 3), -2);
    EXPECT_EQ(WindowsAPI::enumSubKey(games, -1), -1);
    WindowsAPI::regCloseKey(games);
    EXPECT_EQ(WindowsAPI::enumSubKey(games, 0), -1);
}

// After system.reg is rewritten, the next read sees the new value. Software\Games, absent from the
// new file, is then reported as not existing.
TEST_F(WindowsRegistryTest, AFileRewrittenBetweenTwoReadsIsReadAgain) {
    const QString key = QStringLiteral("SOFTWARE\\BOE");
    const QString name = QStringLiteral("MACHINE_MCU_UUID");
    EXPECT_EQ(WindowsAPI::getRegistryKeyValue(WindowsAPI::HKEY_LOCAL_MACHINE, key, name),
              QStringLiteral("0123-ABCD"));
    m_prefix.writeFile(QStringLiteral("system.reg"),
                       "WINE REGISTRY Version 2\n[SOFTWARE\\\\BOE]\n\"MACHINE_MCU_UUID\"=\"changed\"\n");
    EXPECT_EQ(WindowsAPI::getRegistryKeyValue(WindowsAPI::HKEY_LOCAL_MACHINE, key, name),
              QStringLiteral("changed"));
    EXPECT_TRUE(WindowsAPI::_isRegKeyExist(WindowsAPI::HKEY_LOCAL_MACHINE, key));
    EXPECT_FALSE(
        WindowsAPI::_isRegKeyExist(WindowsAPI::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Games")));
}

// The log carries the "windowsapi" tag, the key and value name of a failed open, and the name of a
// subkey that fails to open during enumeration.
TEST_F(WindowsRegistryTest, FailuresAreLoggedWithTheirSubjects) {
    testing::internal::CaptureStdout();
    WindowsAPI::getRegistryKeyValue(WindowsAPI::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Nope"),
                                    QStringLiteral("Name"));
    WindowsAPI::_isRegKeyExist(WindowsAPI::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Nope"));
    const qint64 games =
        WindowsAPI::getRegistryKeyHandle(WindowsAPI::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Games"));
    WindowsAPI::enumSubKey(games, 2);
    WindowsAPI::enumSubKey(games, 3);
    WindowsAPI::regCloseKey(games);
    const std::string output = testing::internal::GetCapturedStdout();
    for (const char *line :
         {"windowsapi", "Can't open registry key SOFTWARE\\Nope Name", "RegOpenKey Broken error"}) {
        EXPECT_NE(output.find(line), std::string::npos) << line;
    }
}

// Before the files exist, each getter gives an empty string. Afterwards the trailing newline is
// dropped, and the CPU model is taken from the text after "model name\t: ".
TEST(WindowsMachine, FactsComeFromTheSysroot) {
    test::TempPrefix prefix;
    EXPECT_EQ(WindowsAPI::getManufacture(), QString());
    EXPECT_EQ(WindowsAPI::getCpuModel(), QString());
    prefix.writeFile(QStringLiteral("sysroot/sys/class/dmi/id/sys_vendor"), "BOE Technology\n");
    prefix.writeFile(QStringLiteral("sysroot/sys/class/dmi/id/product_name"), "Stereo Book 16\n");
    prefix.writeFile(QStringLiteral("sysroot/proc/cpuinfo"), "processor\t: 0\nmodel name\t: Example CPU\n");
    EXPECT_EQ(WindowsAPI::getManufacture(), QStringLiteral("BOE Technology"));
    EXPECT_EQ(WindowsAPI::getProductName(), QStringLiteral("Stereo Book 16"));
    EXPECT_EQ(WindowsAPI::getCpuModel(), QStringLiteral("Example CPU"));
}

} // namespace
} // namespace stelo
