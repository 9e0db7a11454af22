/*
 * Tests the PE reader and the version and icon readers built on it, using fixture executables and
 * images built in memory. versionOf chains PeFile::fromBytes, findResource, data,
 * parseFixedFileInfo and FileVersion, and fails if any step fails. imageWithResources writes the
 * smallest PE header, of either width, with one .rsrc section. Hand-made resource trees test
 * cycles, data that points outside its section, and the cost of named entries. Mutated, random,
 * truncated and non-PE inputs must fail or parse without trouble, and FIFOs must not block any
 * reader.
 */
#include "scratch_dir.h"
#include "support/resource_use.h"
#include "win32/exe_icon.h"
#include "win32/pe_file.h"
#include "win32/unicode.h"
#include "win32/version_info.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <random>

namespace stelo::win32 {
namespace {

// The resource type number of RCDATA.
constexpr std::uint32_t kRtRcdata = 10;

std::filesystem::path fixture(const char *name) {
    return std::filesystem::path(STELO_PE_FIXTURE_DIR) / name;
}

std::vector<std::uint8_t> bytesOf(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<FileVersion> versionOf(std::span<const std::uint8_t> image) {
    const auto pe = PeFile::fromBytes(image);
    if (!pe) {
        return std::nullopt;
    }
    // The version resource is looked up as type RT_VERSION, name 1.
    const ResourceEntry *entry = pe->findResource(RT_VERSION, 1);
    if (entry == nullptr) {
        return std::nullopt;
    }
    const auto data = pe->data(*entry);
    if (!data) {
        return std::nullopt;
    }
    const auto info = parseFixedFileInfo(*data);
    if (!info) {
        return std::nullopt;
    }
    return FileVersion::fromFixedInfo(*info);
}

// Overwrites two bytes in place, low byte first; the vector must already be long enough.
void put16(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, static_cast<std::uint16_t>(value));
    put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// An image with one section holding the given resource section bytes at RVA 0x1000.
std::vector<std::uint8_t> imageWithResources(const std::vector<std::uint8_t> &resources, bool pe32Plus) {
    // The optional header is 240 bytes for PE32+ and 224 for PE32; the section table follows the
    // 64-byte DOS part and the 24-byte signature and file header.
    const std::size_t optionalSize = pe32Plus ? 240 : 224;
    const std::size_t sectionTable = 64 + 24 + optionalSize;
    const std::size_t rawOffset = 0x200;
    std::vector<std::uint8_t> image(rawOffset + resources.size());
    image[0] = 'M';
    image[1] = 'Z';
    // Offset 0x3C holds where the PE signature starts, here right after the 64-byte DOS header.
    put32(image, 0x3C, 64);
    std::copy_n("PE\0\0", 4, image.begin() + 64);
    // The machine type, then a section count of 1, then the optional header size at 84.
    put16(image, 68, pe32Plus ? 0x8664 : 0x14C);
    put16(image, 70, 1);
    put16(image, 84, static_cast<std::uint16_t>(optionalSize));
    const std::size_t optional = 88;
    put16(image, optional, pe32Plus ? 0x20B : 0x10B);
    // The data directories start 112 bytes into a PE32+ optional header and 96 into a PE32 one,
    // and their count of 16 sits just before them.
    const std::size_t directories = optional + (pe32Plus ? 112 : 96);
    put32(image, directories - 4, 16);
    // The third directory, 16 bytes in, is the resource table: RVA 0x1000 and the section's size.
    put32(image, directories + 16, 0x1000);
    put32(image, directories + 20, static_cast<std::uint32_t>(resources.size()));
    std::copy_n(".rsrc", 5, image.begin() + static_cast<std::ptrdiff_t>(sectionTable));
    // Virtual size, virtual address, raw size and raw offset, so RVA 0x1000 maps to file offset
    // 0x200.
    put32(image, sectionTable + 8, static_cast<std::uint32_t>(resources.size()));
    put32(image, sectionTable + 12, 0x1000);
    put32(image, sectionTable + 16, static_cast<std::uint32_t>(resources.size()));
    put32(image, sectionTable + 20, static_cast<std::uint32_t>(rawOffset));
    std::copy(resources.begin(), resources.end(), image.begin() + static_cast<std::ptrdiff_t>(rawOffset));
    return image;
}

TEST(PeFile, ReadsTheFileVersionOfBothImageKinds) {
    struct Case {
        const char *file;
        bool pe32Plus;
        const char *version;
    };
    for (const Case &c : {Case{"version64.exe", true, "2.3.4.5"}, Case{"version32.exe", false, "1.0.10.0"}}) {
        SCOPED_TRACE(c.file);
        const auto pe = PeFile::open(fixture(c.file));
        ASSERT_TRUE(pe);
        EXPECT_EQ(pe->isPe32Plus(), c.pe32Plus);
        const auto block = readVersionResource(fixture(c.file));
        ASSERT_TRUE(block);
        const auto info = parseFixedFileInfo(*block);
        ASSERT_TRUE(info);
        EXPECT_EQ(FileVersion::fromFixedInfo(*info).text(), c.version);
        // The reported size must be twice the raw block plus 4 bytes.
        EXPECT_EQ(versionInfoSize(fixture(c.file)), block->size() * 2 + 4);
    }
    // The file version, not the product version (9.8.7.6 in that fixture).
    const auto info = parseFixedFileInfo(*readVersionResource(fixture("version64.exe")));
    // The high word 9 and the low word 8 of 9.8.7.6.
    EXPECT_EQ(info->productVersionMS, (9u << 16) | 8u);
}

TEST(PeFile, WalksNumberedNamedAndLocalisedResources) {
    const auto pe = PeFile::open(fixture("data64.exe"));
    ASSERT_TRUE(pe);
    std::vector<std::string> seen;
    for (const auto &entry : pe->resources()) {
        ASSERT_TRUE(entry.type.is(kRtRcdata));
        const auto data = pe->data(entry);
        ASSERT_TRUE(data);
        std::string text(data->begin(), data->end());
        // The data is cut at its first NUL, so any padding after the text is dropped.
        text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
        const std::string name =
            entry.name.named ? utf16ToUtf8(pe->name(entry.name)) : std::to_string(entry.name.id);
        seen.push_back(name + "/" + std::to_string(entry.language) + "/" + text);
    }
    // Sorted, so the check does not depend on the order of the walk.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"2/1031/german", "2/1033/numbered", "GREETING/1031/named"}));
    EXPECT_EQ(pe->findResource(RT_VERSION, 1), nullptr);
}

TEST(PeFile, FilesWithoutVersionGiveTheFailureValues) {
    // The test binary itself, which has no PE header, so open refuses it below.
    const auto selfExe = std::filesystem::read_symlink("/proc/self/exe");
    const std::vector<std::filesystem::path> files = {fixture("plain64.exe"), fixture("data64.exe"), selfExe,
                                                      fixture("missing.exe"),
                                                      std::filesystem::path(STELO_PE_FIXTURE_DIR)};
    for (const auto &file : files) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(versionInfoSize(file), 0u);
        EXPECT_FALSE(readVersionResource(file));
    }
    const auto plain = PeFile::open(fixture("plain64.exe"));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->resources().empty());
    EXPECT_FALSE(PeFile::open(selfExe));
}

// A FIFO where an executable was named gives nothing at once: the readers never wait for a writer.
TEST(PeFile, AFifoAtAnExecutablesPathGivesNothingAtOnce) {
    const test::ScratchDir dir;
    const std::filesystem::path fifo = dir.root() / "Game.exe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Reader {
        const char *name;
        std::function<bool()> readsSomething;
    };
    const Reader readers[] = {
        {"PeFile::open",
         [&fifo] {
             return PeFile::open(fifo).has_value();
         }},
        {"versionInfoSize",
         [&fifo] {
             return versionInfoSize(fifo) != 0;
         }},
        {"readVersionResource",
         [&fifo] {
             return readVersionResource(fifo).has_value();
         }},
        {"readExeIcon",
         [&fifo] {
             return readExeIcon(fifo, 32).hasIconGroup;
         }},
    };
    for (const Reader &reader : readers) {
        SCOPED_TRACE(reader.name);
        // Runs on its own thread, so a reader blocked on the FIFO cannot hang the test thread.
        auto reading = std::async(std::launch::async, reader.readsSomething);
        EXPECT_EQ(reading.wait_for(std::chrono::minutes(1)), std::future_status::ready)
            << "waits on the FIFO";
        // A reader that waits in its open goes on once a writer has come and gone.
        if (const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0) {
            ::close(writer);
        }
        // A non-blocking write open succeeds only while a reader is waiting in its open; closing
        // it lets that reader see end of file, so get returns either way.
        EXPECT_FALSE(reading.get());
    }
}

TEST(PeFile, EveryTruncationOfAVersionedFileFails) {
    const auto bytes = bytesOf(fixture("version64.exe"));
    ASSERT_EQ(versionOf(bytes)->text(), "2.3.4.5");
    // Every shorter prefix, down to empty, must fail somewhere in the versionOf chain.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        ASSERT_FALSE(versionOf(std::span(bytes).first(length))) << length;
    }
}

TEST(PeFile, MutatedAndRandomImagesNeverBreakTheReader) {
    std::mt19937 random(7);
    for (const char *name : {"version64.exe", "version32.exe", "data64.exe"}) {
        const auto original = bytesOf(fixture(name));
        for (int round = 0; round < 4000; ++round) {
            auto bytes = original;
            // From one to six byte changes per round.
            const int edits = 1 + round % 6;
            for (int e = 0; e < edits; ++e) {
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            }
            // No results are checked: the loop only has to run without fault through the whole
            // reading path.
            if (const auto pe = PeFile::fromBytes(bytes)) {
                for (const auto &entry : pe->resources()) {
                    if (const auto data = pe->data(entry)) {
                        parseFixedFileInfo(*data);
                    }
                }
            }
        }
    }
    for (int round = 0; round < 2000; ++round) {
        // Between 128 and 2175 random bytes, with a valid DOS header and PE signature so that
        // parsing goes past the first checks.
        std::vector<std::uint8_t> bytes(128 + random() % 2048);
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<std::uint8_t>(random()); });
        bytes[0] = 'M';
        bytes[1] = 'Z';
        put32(bytes, 0x3C, 64);
        std::copy_n("PE\0\0", 4, bytes.begin() + 64);
        versionOf(bytes);
    }
}

TEST(PeFile, SelfReferencingResourceDirectoriesAreCapped) {
    // One directory of 1000 entries that all point back at itself, at every level.
    const std::uint16_t count = 1000;
    // A 16-byte directory header with 1000 numbered entries of 8 bytes each.
    std::vector<std::uint8_t> resources(16 + 8 * count);
    put16(resources, 14, count);
    for (std::uint16_t i = 0; i < count; ++i) {
        put32(resources, 16 + 8 * i, i);
        // The high bit marks a subdirectory at offset 0, the same directory, so no entry ever
        // reaches a data entry.
        put32(resources, 16 + 8 * i + 4, 0x80000000u);
    }
    for (bool pe32Plus : {false, true}) {
        const auto pe = PeFile::fromBytes(imageWithResources(resources, pe32Plus));
        ASSERT_TRUE(pe);
        EXPECT_EQ(pe->isPe32Plus(), pe32Plus);
        // The walk must end, with nothing listed, for both image widths.
        EXPECT_TRUE(pe->resources().empty());
    }
}

TEST(PeFile, ResourceDataOutsideTheSectionIsRefused) {
    // type 16 / name 1 / language 0 → a data entry whose RVA points past the section.
    std::vector<std::uint8_t> resources(16 * 3 + 8 * 3 + 16);
    // Writes a directory at `at` with one numbered entry of the given id that points to target.
    const auto directory = [&](std::size_t at, std::uint32_t id, std::uint32_t target) {
        put16(resources, at + 14, 1);
        put32(resources, at + 16, id);
        put32(resources, at + 20, target);
    };
    directory(0, RT_VERSION, 0x80000000u | 24);
    directory(24, 1, 0x80000000u | 48);
    // No high bit, so offset 72 is a data entry: a 4-byte RVA, then a 4-byte size.
    directory(48, 0, 72);
    // RVA 0x5000, while the section covers only 0x1000 to 0x1000 + 88.
    put32(resources, 72, 0x1000 + 0x4000);
    put32(resources, 76, 92);
    const auto pe = PeFile::fromBytes(imageWithResources(resources, true));
    ASSERT_TRUE(pe);
    const ResourceEntry *entry = pe->findResource(RT_VERSION, 1);
    ASSERT_NE(entry, nullptr);
    // The entry itself is listed; only reading its data is refused.
    EXPECT_FALSE(pe->data(*entry));
}

// A resource directory of `types` types, each holding the same `types` names, each of those one
// language: types² resources. Named, every type and name is the one name of nameLength units
// that follows the directory; numbered, the same name stands there unused, so both trees have
// the same size.
std::vector<std::uint8_t> squareResourceTree(std::uint16_t types, std::uint16_t nameLength, bool named) {
    // Offsets of each part: with 128 types, the names directory is at 1040, the languages at 2080,
    // the data entry at 2104 and the name at 2120, for 6218 bytes in all.
    const std::uint32_t names = 16 + 8u * types;
    const std::uint32_t languages = names + 16 + 8u * types;
    const std::uint32_t dataEntry = languages + 16 + 8;
    const std::uint32_t name = dataEntry + 16;
    std::vector<std::uint8_t> tree(name + 2 + 2u * nameLength);
    const auto directory = [&](std::uint32_t at, std::uint32_t target) {
        // Named entries are counted at offset 12 and numbered ones at 14.
        put16(tree, at + (named ? 12 : 14), types);
        for (std::uint32_t i = 0; i < types; ++i) {
            // A named entry's id is the high bit plus the offset of the name string; a numbered
            // one uses ids from 1.
            put32(tree, at + 16 + 8 * i, named ? (0x80000000u | name) : i + 1);
            put32(tree, at + 20 + 8 * i, 0x80000000u | target);
        }
    };
    directory(0, names);
    directory(names, languages);
    // The languages directory holds one entry, language 0, which points to the data entry.
    put16(tree, languages + 14, 1);
    put32(tree, languages + 20, dataEntry);
    // The data is the 2 bytes of the name's length field, so it lies inside the section.
    put32(tree, dataEntry, 0x1000 + name);
    put32(tree, dataEntry + 4, 2);
    put16(tree, name, nameLength);
    for (std::uint32_t i = 0; i < nameLength; ++i) {
        put16(tree, name + 2 + 2 * i, u'N');
    }
    return tree;
}

TEST(PeFile, NamedResourcesCostWhatNumberedOnesCost) {
    // 16,384 resources whose type and name are a name of 2,048 units: copying the names for each
    // resource would take 128 MiB and a hundred times the time of the numbered tree.
    constexpr std::uint16_t kTypes = 128;
    constexpr std::uint16_t kNameLength = 2048;
    const auto named = imageWithResources(squareResourceTree(kTypes, kNameLength, true), true);
    const auto numbered = imageWithResources(squareResourceTree(kTypes, kNameLength, false), true);
    ASSERT_EQ(named.size(), numbered.size());

    const auto pe = PeFile::fromBytes(named);
    ASSERT_TRUE(pe);
    // 128 x 128 = 16,384 resources, since every type and name directory entry points to the same
    // next directory.
    ASSERT_EQ(pe->resources().size(), std::size_t(kTypes) * kTypes);
    const ResourceEntry &last = pe->resources().back();
    EXPECT_EQ(pe->name(last.type), std::u16string(kNameLength, u'N'));
    EXPECT_EQ(pe->name(last.name), std::u16string(kNameLength, u'N'));
    ASSERT_TRUE(pe->data(last));
    EXPECT_EQ(PeFile::fromBytes(numbered)->resources().size(), pe->resources().size());

    const auto walk = [](const std::vector<std::uint8_t> &image) {
        // Parses the image and discards the result; the closure holds the image by reference, and
        // named and numbered outlive it.
        return [&image] {
            PeFile::fromBytes(image);
        };
    };
    const std::size_t numberedGrowth = stelo::test::peakGrowth(walk(numbered));
    // Named walking may use at most 4 MiB more peak memory than numbered walking.
    EXPECT_LT(stelo::test::peakGrowth(walk(named)), numberedGrowth + (4u << 20));
    EXPECT_LT(stelo::test::fastestCpuTime(walk(named)).count(),
              stelo::test::fastestCpuTime(walk(numbered)).count() * 3);
}

} // namespace
} // namespace stelo::win32
