/*
 * Tests the registry read calls against system.reg and user.reg files that the fixture writes into
 * a fresh scratch prefix before each test. The tests cover: every value form, case-insensitive
 * lookup, symbolic-link keys, handle ownership, hives that are not Wine files or not regular
 * files, rereading after the file changes, and readers on several threads. Individual tests
 * overwrite or remove the hive files to set up their case, then query through the same calls. No
 * path is passed to the calls, so they read this prefix.
 */
#include "scratch_dir.h"

#include "win32/registry.h"
#include "win32/registry_hive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace stelo::win32 {
namespace {

// Machine hive exercising each value syntax. "Twice" and "TWICE" differ only in case, and the
// later one must win. The Order keys are listed out of sorted order for the enumeration test. The
// three #link keys carry SymbolicLinkValue data: one resolves to an existing key, one points
// nowhere, and one loops back on itself.
const char *const kSystemReg = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

[Software\\Valve\\Steam] 1700000000
#time=1d9a0b0c0d0e0f0
"InstallPath"="C:\\Program Files (x86)\\Steam"
@="default text"
"Expand"=str(2):"%SystemRoot%\\system32"
"Multi"=str(7):"one\0two\0"
"Count"=dword:0000002a
"Blob"=hex:01,02,ff,\
  10,20
"Qword"=hex(b):01,00,00,00,00,00,00,00
"Escapes"="tab\there \"quoted\" back\\slash \x4e2d\x6587 nl\n"
"Utf8"="中文"
"Empty"=""
"Twice"="first"
"TWICE"="second"

[Software\\Valve\\Steam\\Apps\\440] 1700000000
"Running"=dword:00000001

[Software\\Order\\b]
[Software\\Order\\A]
[Software\\Order\\c]
[Software\\Order\\Ä]

[Software\\Classes\\Wow6432Node\\CLSID\\{1}]
"Name"="through link"

[Software\\Wow6432Node\\Classes] 1700000000
#link
"SymbolicLinkValue"=hex(6):5c,00,52,00,45,00,47,00,49,00,53,00,54,00,52,00,59,00,5c,00,4d,00,61,00,\
  63,00,68,00,69,00,6e,00,65,00,5c,00,53,00,6f,00,66,00,74,00,77,00,61,00,72,00,65,00,5c,00,43,00,6c,\
  00,61,00,73,00,73,00,65,00,73,00,5c,00,57,00,6f,00,77,00,36,00,34,00,33,00,32,00,4e,00,6f,00,64,00,\
  65,00
[Software\\Dangling]
#link
"SymbolicLinkValue"=hex(6):5c,00,52,00,45,00,47,00,49,00,53,00,54,00,52,00,59,00,5c,00,4d,00,61,00,\
  63,00,68,00,69,00,6e,00,65,00,5c,00,4e,00,6f,00,6e,00,65,00
[Software\\Loop]
#link
"SymbolicLinkValue"=hex(6):5c,00,52,00,45,00,47,00,49,00,53,00,54,00,52,00,59,00,5c,00,4d,00,61,00,\
  63,00,68,00,69,00,6e,00,65,00,5c,00,53,00,6f,00,66,00,74,00,77,00,61,00,72,00,65,00,5c,00,4c,00,6f,\
  00,6f,00,70,00
)";

// Holds the same key path as the machine hive but a different InstallPath, so a result shows which
// hive answered.
const char *const kUserReg = "WINE REGISTRY Version 2\n"
                             "[Software\\\\Valve\\\\Steam]\n"
                             "\"InstallPath\"=\"user hive\"\n";

// Encodes UTF-16 little-endian, low byte first, as the registry stores strings. With terminated
// set, a two-byte NUL is appended. For example, u"A" with terminated gives {0x41, 0, 0, 0}.
std::vector<std::uint8_t> utf16Bytes(std::u16string_view text, bool terminated) {
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (terminated) {
        bytes.insert(bytes.end(), {0, 0});
    }
    return bytes;
}

// Each test starts from both hives freshly written in its own scratch directory, so rewrites in
// one test do not leak into the next.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.write("system.reg", kSystemReg);
        m_dir.write("user.reg", kUserReg);
    }

    test::ScratchDir m_dir;
};

// status is the expected return code, and type and data are what the RegValue must hold
// afterwards. Failing cases expect REG_NONE and no data.
struct ValueCase {
    RegKey hive;
    const char *key;
    const char *value;
    long status;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

// What a start makes in a mistyped prefix (the user's folders) does not make it a prefix.
TEST(PrefixHasRegistry, OnlyWithAHiveFile) {
    // Only a hive file marks a prefix. Folders under drive_c, such as a program might create in a
    // mistyped prefix, do not count.
    const struct {
        const char *content;
        bool registry;
    } cases[] = {
        {"", false},
        {"drive_c/users/alice/AppData/Roaming/x", false},
        {"drive_c/windows/x", false},
        {"system.reg", true},
        {"user.reg", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        test::ScratchDir dir;
        // An empty content writes nothing, which is the empty-prefix case.
        if (*c.content != '\0') {
            dir.write(c.content, "x");
        }
        EXPECT_EQ(prefixHasRegistry(), c.registry);
    }
}

TEST_F(RegistryTest, ReadsEveryValueFormOfTheWineFile) {
    // Key and value names are matched ignoring case. The Multi data is 8 units plus the
    // terminator, so 9 units or 18 bytes. Count is absent from the user hive, and the lookup must
    // not fall back to the machine hive. 0x1234 is no open handle.
    const std::vector<ValueCase> cases = {
        {HKEY_LOCAL_MACHINE, "software\\VALVE\\steam", "installpath", ERROR_SUCCESS, REG_SZ,
         utf16Bytes(u"C:\\Program Files (x86)\\Steam", true)},
        {HKEY_CURRENT_USER, "Software\\Valve\\Steam", "InstallPath", ERROR_SUCCESS, REG_SZ,
         utf16Bytes(u"user hive", true)},
        {HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam", "", ERROR_SUCCESS, REG_SZ,
         utf16Bytes(u"default text", true)},
        {HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam", "Expand", ERROR_SUCCESS, REG_EXPAND_SZ,
         utf16Bytes(u"%SystemRoot%\\system32", true)},
        {HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam", "Multi", ERROR_SUCCESS, REG_MULTI_SZ,
         utf16Bytes(std::u16string(u"one\0two\0", 8), true)},
        {HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam", "Count", ERROR_SUCCESS, REG_DWORD, {0x2a, 0, 0, 0}},
        {HKEY_LOCAL_MACHINE,
         "Software\\Valve\\Steam",
         "Blob",
         ERROR_SUCCESS,
         REG_BINARY,
         {1, 2, 0xff, 0x10, 0x20}},
        {HKEY_LOCAL_MACHINE,
         "Software\\Valve\\Steam",
         "Qword",
         ERROR_SUCCESS,
         REG_QWORD,
         {1, 0, 0, 0, 0, 0, 0, 0}},
        {HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam", "Escapes", ERROR_SUCCESS, REG_SZ,
         utf16Bytes(u"tab\there \"quoted\" back\\slash \u4e2d\u6587 nl\n", true)},
        {HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam", "Utf8", ERROR_SUCCESS, REG_SZ,
         utf16Bytes(u"中文", true)},
        {HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam", "Empty", ERROR_SUCCESS, REG_SZ, utf16Bytes(u"", true)},
        {HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam", "twice", ERROR_SUCCESS, REG_SZ,
         utf16Bytes(u"second", true)},
        {HKEY_LOCAL_MACHINE,
         "Software\\Valve\\Steam\\Apps\\440",
         "RUNNING",
         ERROR_SUCCESS,
         REG_DWORD,
         {1, 0, 0, 0}},
        {HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Classes\\CLSID\\{1}", "Name", ERROR_SUCCESS, REG_SZ,
         utf16Bytes(u"through link", true)},
        {HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam", "Missing", ERROR_FILE_NOT_FOUND, REG_NONE, {}},
        {HKEY_LOCAL_MACHINE, "Software\\Valve\\Nothing", "InstallPath", ERROR_FILE_NOT_FOUND, REG_NONE, {}},
        {HKEY_CURRENT_USER, "Software\\Valve\\Steam", "Count", ERROR_FILE_NOT_FOUND, REG_NONE, {}},
        {HKEY_LOCAL_MACHINE, "Software\\Dangling\\x", "Name", ERROR_FILE_NOT_FOUND, REG_NONE, {}},
        {HKEY_LOCAL_MACHINE, "Software\\Loop", "Name", ERROR_FILE_NOT_FOUND, REG_NONE, {}},
        {0x1234, "Software", "x", ERROR_INVALID_HANDLE, REG_NONE, {}},
    };
    // value is constructed anew each pass, so each failing call is also checked to leave no type
    // and no data behind.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.value);
        RegValue value;
        EXPECT_EQ(regGetValue(c.hive, c.key, c.value, &value), c.status);
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.data, c.data);
    }
}

// text() converts the value to UTF-8 only for a string value, and dword() returns a number only
// for a DWORD value. Each gives nullopt for the other type.
TEST_F(RegistryTest, TypedAccessorsRefuseOtherTypes) {
    RegValue text;
    ASSERT_EQ(regGetValue(HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam", "Utf8", &text), ERROR_SUCCESS);
    EXPECT_EQ(text.text(), "中文");
    EXPECT_EQ(text.dword(), std::nullopt);
    RegValue number;
    ASSERT_EQ(regGetValue(HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam\\Apps\\440", "Running", &number),
              ERROR_SUCCESS);
    EXPECT_EQ(number.dword(), 1u);
    EXPECT_EQ(number.text(), std::nullopt);
}

TEST_F(RegistryTest, EnumeratesSubKeysByNameIgnoringCase) {
    UniqueRegKey key;
    ASSERT_EQ(key.open(HKEY_LOCAL_MACHINE, "SOFTWARE\\order"), ERROR_SUCCESS);
    std::vector<std::string> names;
    std::string name;
    long status = ERROR_SUCCESS;
    // Indexes from 0 until the first non-success status, which must be ERROR_NO_MORE_ITEMS rather
    // than an error. The names come back sorted even though the file lists them as b, A, c, Ä, and
    // each keeps the spelling it has in the file.
    for (std::uint32_t index = 0; (status = regEnumKey(key.get(), index, &name)) == ERROR_SUCCESS; ++index) {
        names.push_back(name);
    }
    EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c", "Ä"}));

    RegKey umlaut = 0;
    // A lowercase "ä" opens "Ä", so case folding covers letters outside ASCII.
    ASSERT_EQ(regOpenKey(key.get(), "ä", &umlaut), ERROR_SUCCESS);
    EXPECT_EQ(regCloseKey(umlaut), ERROR_SUCCESS);
}

// Each open returns a new handle distinct from its parent. A closed handle is rejected by every
// later call, including a second close.
TEST_F(RegistryTest, HandlesAreOwnedAndClosedOnce) {
    RegKey key = 0;
    ASSERT_EQ(regOpenKey(HKEY_LOCAL_MACHINE, "Software\\Valve", &key), ERROR_SUCCESS);
    EXPECT_GT(key, 0);
    RegKey steam = 0;
    ASSERT_EQ(regOpenKey(key, "steam", &steam), ERROR_SUCCESS);
    EXPECT_NE(steam, key);
    RegValue value;
    EXPECT_EQ(regQueryValue(steam, "InstallPath", &value), ERROR_SUCCESS);
    EXPECT_EQ(regCloseKey(steam), ERROR_SUCCESS);
    EXPECT_EQ(regCloseKey(steam), ERROR_INVALID_HANDLE);
    EXPECT_EQ(regQueryValue(steam, "InstallPath", &value), ERROR_INVALID_HANDLE);
    EXPECT_EQ(regCloseKey(key), ERROR_SUCCESS);
    // Closing a predefined root handle reports success.
    EXPECT_EQ(regCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);

    RegKey owned = 0;
    {
        // The guard closes its key when it leaves scope, so the later explicit close finds the
        // handle already gone.
        UniqueRegKey guard;
        ASSERT_EQ(guard.open(HKEY_CURRENT_USER, "Software"), ERROR_SUCCESS);
        owned = guard.get();
    }
    EXPECT_EQ(regCloseKey(owned), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, MissingOrForeignFilesGiveEmptyHives) {
    // A REGEDIT4 header is not the Wine header, so the file counts as an empty hive even though
    // its key would otherwise parse. The removed user.reg must behave the same way.
    m_dir.write("system.reg", "REGEDIT4\n[Software\\\\Valve\\\\Steam]\n\"InstallPath\"=\"x\"\n");
    std::filesystem::remove(m_dir.root() / "user.reg");
    RegKey key = 0;
    EXPECT_EQ(regOpenKey(HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(regOpenKey(HKEY_CURRENT_USER, "Software\\Valve\\Steam", &key), ERROR_FILE_NOT_FOUND);
}

// A hive that is a FIFO or a folder is no hive: it reads as empty at once, never waits for a
// writer.
TEST_F(RegistryTest, HiveNamesThatAreNoFilesGiveEmptyHivesAtOnce) {
    const std::filesystem::path fifo = m_dir.root() / "user.reg";
    std::filesystem::remove(fifo);
    // A reader that opens a FIFO for reading blocks until a writer appears. The test fails if the
    // hive code ever waits for one.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::remove(m_dir.root() / "system.reg");
    // A directory in place of a hive file must also read as an empty hive.
    std::filesystem::create_directory(m_dir.root() / "system.reg");

    for (const RegKey hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        // The open runs on another thread so that a hang shows up as a timeout instead of stalling
        // the whole test binary.
        auto opening = std::async(std::launch::async, [hive] {
            RegKey key = 0;
            return regOpenKey(hive, "Software\\Valve\\Steam", &key);
        });
        EXPECT_EQ(opening.wait_for(std::chrono::minutes(1)), std::future_status::ready)
            << "waits on the FIFO";
        // A reader that waits in its open goes on once a writer has come and gone.
        if (const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0) {
            ::close(writer);
        }
        // get() is called only after a writer has opened and closed the FIFO, so a reader stuck in
        // its open is released and the test can finish.
        EXPECT_EQ(opening.get(), ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(RegistryTest, WindowsLineEndingsAreRead) {
    // CRLF endings are used everywhere, including after the backslash that continues the hex line,
    // and the two bytes 01 and 02 must still join.
    m_dir.write("user.reg", "WINE REGISTRY Version 2\r\n\r\n[Software\\\\A]\r\n\"B\"=hex:01,\\\r\n  02\r\n"
                            "\"C\"=\"d\"\r\n");
    RegValue value;
    ASSERT_EQ(regGetValue(HKEY_CURRENT_USER, "Software\\A", "B", &value), ERROR_SUCCESS);
    EXPECT_EQ(value.data, (std::vector<std::uint8_t>{1, 2}));
    ASSERT_EQ(regGetValue(HKEY_CURRENT_USER, "Software\\A", "C", &value), ERROR_SUCCESS);
    EXPECT_EQ(value.text(), "d");
}

// The digit is appended to seven zeros, so running must be between 0 and 9 to keep eight hex
// digits. This also gives the files for 0 and 1 the same size.
std::string runningFile(int running) {
    return "WINE REGISTRY Version 2\n[Software\\\\Valve\\\\Steam\\\\Apps\\\\440]\n\"Running\"=dword:0000000" +
           std::to_string(running) + "\n";
}

TEST_F(RegistryTest, AChangedFileIsReadAgainAndAnUnchangedOneIsNot) {
    const auto file = m_dir.write("user.reg", runningFile(0));
    UniqueRegKey key;
    ASSERT_EQ(key.open(HKEY_CURRENT_USER, "Software\\Valve\\Steam\\Apps\\440"), ERROR_SUCCESS);
    RegValue value;
    ASSERT_EQ(regQueryValue(key.get(), "Running", &value), ERROR_SUCCESS);
    EXPECT_EQ(value.dword(), 0u);

    // hiveParseCount counts parses. A hundred queries against an unchanged file must not add any.
    const auto parsed = hiveParseCount();
    for (int i = 0; i < 100; ++i) {
        regQueryValue(key.get(), "Running", &value);
    }
    EXPECT_EQ(hiveParseCount(), parsed);

    // Wine saves a hive by writing a new file and renaming it over the old one: same size here.
    const auto replacement = m_dir.write("user.reg.new", runningFile(1));
    // The replacement has the same size as the file it replaces, so the reread cannot depend on
    // the size changing.
    std::filesystem::rename(replacement, file);
    ASSERT_EQ(regQueryValue(key.get(), "Running", &value), ERROR_SUCCESS);
    EXPECT_EQ(value.dword(), 1u);

    // Rewritten in place with another size.
    m_dir.write("user.reg", runningFile(0) + "\"More\"=\"x\"\n");
    ASSERT_EQ(regQueryValue(key.get(), "Running", &value), ERROR_SUCCESS);
    EXPECT_EQ(value.dword(), 0u);

    // The key is gone from the new file: the open handle says so.
    m_dir.write("user.reg", "WINE REGISTRY Version 2\n[Software]\n");
    // The handle stays valid as a handle but reports ERROR_KEY_DELETED once its key is gone from
    // the reread file, for both queries and enumeration.
    EXPECT_EQ(regQueryValue(key.get(), "Running", &value), ERROR_KEY_DELETED);
    std::string name;
    EXPECT_EQ(regEnumKey(key.get(), 0, &name), ERROR_KEY_DELETED);
}

// Four threads each make 200 reads through the one-shot regGetValue. Any status other than success
// is counted as a failure.
TEST_F(RegistryTest, ReadersOnSeveralThreadsShareTheHive) {
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                RegValue value;
                if (regGetValue(HKEY_LOCAL_MACHINE, "Software\\Valve\\Steam\\Apps\\440", "Running", &value) !=
                    ERROR_SUCCESS) {
                    ++failures;
                }
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
} // namespace stelo::win32
