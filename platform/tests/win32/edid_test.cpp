/*
 * Tests the EDID readers on hand-built input. baseBlock makes a 128-byte base block, and
 * putDescriptor, putSerial and withExtension patch it and recompute each block's checksum. The
 * cases check the monitor name and serial text found by the tag search, the numeric serial and the
 * manufacturer code. An observer test traces each step of the search, and the last tests feed cut,
 * random and oversized input to show that results stay within what the input holds.
 */
#include "win32/edid.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace stelo::win32 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The four 18-byte descriptor slots of the base block; text starts 5 bytes into a slot and runs 13
// bytes, so the text of slot 3 ends just before byte 126.
constexpr std::size_t kDescriptorOffsets[] = {54, 72, 90, 108};

// A base block from DEL with serial 0, four dummy descriptors (tag 0x10) and a valid checksum.
Bytes baseBlock() {
    Bytes block(128, 0);
    const std::array<std::uint8_t, 8> header{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(header.begin(), header.end(), block.begin());
    block[8] = 0x10;
    block[9] = 0xAC;
    block[18] = 1;
    block[19] = 4;
    for (std::size_t offset : kDescriptorOffsets) {
        // A tag of 0x10 in byte 3 of each slot means no slot carries the name or serial tag until
        // a case puts one in.
        block[offset + 3] = 0x10;
    }
    return block;
}

// Sets the last byte of the 128-byte block at blockStart so that all 128 bytes sum to a multiple
// of 256. A sum of 300 gives 300 % 256 = 44 and a checksum of 212; the outer % 256 turns a sum
// that already divides into 0 rather than 256.
void fixChecksum(Bytes &edid, std::size_t blockStart) {
    const int sum =
        std::accumulate(edid.begin() + long(blockStart), edid.begin() + long(blockStart) + 127, 0);
    edid[blockStart + 127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
}

// A display descriptor: 0x00 0x00 0x00 tag 0x00, then the text, 0x0A and blanks when shorter than 13.
void putDescriptor(Bytes &edid, std::size_t descriptor, std::uint8_t tag, const std::string &text) {
    const std::size_t offset = kDescriptorOffsets[descriptor];
    std::fill(edid.begin() + long(offset), edid.begin() + long(offset) + 18, 0x00);
    edid[offset + 3] = tag;
    // Text of exactly 13 characters fills the field with no 0x0A, which the two '13 characters'
    // cases rely on.
    std::string padded = text.size() < 13 ? text + "\n" : text;
    padded.resize(13, ' ');
    std::copy(padded.begin(), padded.end(), edid.begin() + long(offset) + 5);
    fixChecksum(edid, 0);
}

// Writes the four serial bytes at 12 to 15. The cases expect them read least significant first, so
// {0x01, 0x02, 0, 0} gives 0x0201 = 513.
void putSerial(Bytes &edid, std::array<std::uint8_t, 4> serial) {
    std::copy(serial.begin(), serial.end(), edid.begin() + 12);
    fixChecksum(edid, 0);
}

// Sets byte 126, the extension count, to 1 and appends a 128-byte block that starts 0x02 0x03. It
// then copies each patch to its offset within that block and fixes both checksums. The EDID is
// taken by value, so the caller's copy is unchanged.
Bytes withExtension(Bytes edid, const std::vector<std::pair<std::size_t, Bytes>> &patches) {
    edid[126] = 1;
    fixChecksum(edid, 0);
    Bytes extension(128, 0);
    extension[0] = 0x02;
    extension[1] = 0x03;
    for (const auto &[offset, bytes] : patches) {
        std::copy(bytes.begin(), bytes.end(), extension.begin() + long(offset));
    }
    edid.insert(edid.end(), extension.begin(), extension.end());
    fixChecksum(edid, 128);
    return edid;
}

Bytes bytesOf(const std::string &text) {
    return Bytes(text.begin(), text.end());
}

// One expectation per reader for a single input; an empty string means the reader is expected to
// find nothing.
struct TextCase {
    const char *label;
    Bytes edid;
    std::string name;
    std::string serialText;
    std::string numericSerial;
};

std::vector<TextCase> textCases() {
    std::vector<TextCase> cases;
    {
        Bytes edid = baseBlock();
        putDescriptor(edid, 1, 0xFC, "DELL U2720Q");
        putDescriptor(edid, 2, 0xFF, "ABC 123");
        putSerial(edid, {0x01, 0x02, 0x00, 0x00});
        cases.push_back({"name and serial descriptors", edid, "DELL U2720Q", "ABC 123", "513"});
    }
    {
        Bytes edid = baseBlock();
        putDescriptor(edid, 0, 0xFC, "FIRST ONE");
        // Slot 0 starts at byte 54; per its label, the case expects a name there not to be found.
        cases.push_back({"name in the first descriptor lies before byte 70", edid, "", "", ""});
    }
    {
        Bytes edid = baseBlock();
        putSerial(edid, {0xFF, 0x00, 0xFF, 0x00});
        // The case expects no numeric serial when every serial byte is 0x00 or 0xFF.
        cases.push_back({"serial bytes of 0x00 and 0xFF only", edid, "", "", ""});
    }
    {
        Bytes edid = baseBlock();
        putSerial(edid, {0xFF, 0xFF, 0xFF, 0xFE});
        // 0xFEFFFFFF read least significant first is 4278190079.
        cases.push_back({"serial near the top of the range", edid, "", "", "4278190079"});
    }
    {
        Bytes edid = baseBlock();
        putDescriptor(edid, 3, 0xFC, "ABCDEFGHIJKLM");
        // The text of slot 3 fills bytes 113 to 125 and stops at byte 126, which holds the
        // extension count, 0 here.
        cases.push_back({"13 characters end at the extension count", edid, "ABCDEFGHIJKLM", "", ""});
    }
    {
        Bytes edid = baseBlock();
        putDescriptor(edid, 2, 0xFC, "ABCDEFGHIJKLM");
        putDescriptor(edid, 3, 0xFF, "S1");
        // The text of slot 2 fills bytes 95 to 107, and the 0x00 that begins slot 3 at byte 108
        // ends it.
        cases.push_back({"13 characters end at the next descriptor", edid, "ABCDEFGHIJKLM", "S1", ""});
    }
    {
        // The last two bytes of the first (timing) descriptor read as 0x00 0xFC; the byte three
        // after them is 0x00, so the search moves on to the real name.
        Bytes edid = baseBlock();
        edid[71] = 0xFC;
        putDescriptor(edid, 2, 0xFC, "REAL");
        cases.push_back({"stray tag in timing data skipped", edid, "REAL", "", ""});
    }
    {
        // The patch lands at byte 148, where 0x00 0xFC is taken as a tag. The text starts three
        // bytes later at 151, and the 0x01 after 'x' 'y' ends it.
        Bytes edid = withExtension(baseBlock(), {{20, {0x00, 0xFC, 0x07, 'x', 'y', 0x01}}});
        cases.push_back({"stray tag in an extension yields what follows", edid, "xy", "", ""});
    }
    {
        // The first stray tag at 148 is followed at 151 by 0x02, an empty field, so the search
        // goes on to the tag at 168, whose text starts at 171.
        Bytes edid = withExtension(baseBlock(), {{20, {0x00, 0xFC, 0x07, 0x02}}, {40, {0x00, 0xFC, 0x00}}});
        const Bytes name = bytesOf("EXT\n");
        // These bytes are copied after withExtension has run, so the extension's checksum must be
        // fixed again below.
        std::copy(name.begin(), name.end(), edid.begin() + 128 + 43);
        fixChecksum(edid, 128);
        cases.push_back({"stray tag in an extension without text skipped", edid, "EXT", "", ""});
    }
    {
        Bytes edid = baseBlock();
        putDescriptor(edid, 1, 0xFC, "NAME");
        edid.resize(10);
        // Cut to 10 bytes, the input ends before the serial and every descriptor, so all three
        // readers are expected to return nothing.
        cases.push_back({"ten bytes", edid, "", "", ""});
    }
    {
        Bytes edid = baseBlock();
        putDescriptor(edid, 3, 0xFF, "END");
        edid.resize(115);
        // At 115 bytes, slot 3's text has only bytes 113 and 114, so the serial text is the 'EN'
        // that runs to the end of the input.
        cases.push_back({"text running to the end of a cut block", edid, "", "EN", ""});
    }
    return cases;
}

TEST(EdidTest, DescriptorTextsAndNumericSerial) {
    for (const TextCase &c : textCases()) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(edidDescriptorText(c.edid, kEdidMonitorNameTag), c.name);
        EXPECT_EQ(edidDescriptorText(c.edid, kEdidSerialNumberTag), c.serialText);
        EXPECT_EQ(edidNumericSerial(c.edid), c.numericSerial);
    }
}

TEST(EdidTest, ManufacturerCode) {
    const struct {
        Bytes edid;
        std::string code;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0x4C, 0x2D}, "SAM"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0xAC}, "DEL"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}, "@@@"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0x10}, ""},
        {{}, ""},
    };
    // The nine-byte input lacks byte 9 and the empty input lacks both code bytes; both are
    // expected to give an empty code.
    for (const auto &c : cases) {
        EXPECT_EQ(edidManufacturer(c.edid), c.code);
    }
}

// Records each callback as a line of text, so that a test can compare the whole sequence of search
// steps at once.
class RecordingObserver : public EdidSearchObserver {
public:
    void tagFound(std::uint16_t word, std::size_t index) override {
        events.push_back("tag " + std::to_string(word) + " " + std::to_string(index));
    }
    void unprintableByte(std::uint8_t byte, std::size_t index) override {
        events.push_back("stop " + std::to_string(byte) + " " + std::to_string(index));
    }
    void fieldFound(std::string_view text) override { events.push_back("field " + std::string(text)); }

    std::vector<std::string> events;
};

TEST(EdidTest, ObserverSeesEachStepOfTheSearch) {
    Bytes edid = baseBlock();
    edid[71] = 0xFC;
    putDescriptor(edid, 2, 0xFC, "AB");
    RecordingObserver observer;
    EXPECT_EQ(edidDescriptorText(edid, kEdidMonitorNameTag, &observer), "AB");
    // The word is read low byte first, so 0x00 at 70 and 0xFC at 71 give 0xFC00 = 64512. Text
    // would start at 73, which holds 0x00 and stops it. The real tag at 92 gives text at 95, which
    // the 0x0A (10) at 97 ends.
    const std::vector<std::string> expected{"tag 64512 70", "stop 0 73", "tag 64512 92", "stop 10 97",
                                            "field AB"};
    EXPECT_EQ(observer.events, expected);
}

TEST(EdidTest, RandomAndTruncatedInputStaysInBounds) {
    std::mt19937 random(5);
    Bytes real = baseBlock();
    putDescriptor(real, 1, 0xFC, "DELL U2720Q");
    putDescriptor(real, 2, 0xFF, "ABC 123");
    real = withExtension(real, {{4, {0x00, 0xFC, 0x00, 'Z'}}});
    // Every prefix of a two-block EDID, from empty to whole, must give texts no longer than the
    // prefix; the serial and manufacturer calls only have to return.
    for (std::size_t length = 0; length <= real.size(); ++length) {
        const Bytes cut(real.begin(), real.begin() + long(length));
        EXPECT_LE(edidDescriptorText(cut, kEdidMonitorNameTag).size(), length);
        EXPECT_LE(edidDescriptorText(cut, kEdidSerialNumberTag).size(), length);
        edidNumericSerial(cut);
        edidManufacturer(cut);
    }
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 300; ++round) {
        // The length grows by three each round, from 0 up to 897 bytes.
        Bytes noise(std::size_t(round) * 3);
        for (auto &b : noise) {
            // Mostly 0x00 and tag bytes, so that the search keeps finding candidates.
            const int pick = byte(random);
            // Picks below 80 give 0x00 and picks from 80 to 159 give 0xFC; the rest take a second
            // random byte.
            b = static_cast<std::uint8_t>(pick < 80 ? 0x00 : pick < 160 ? 0xFC : byte(random));
        }
        const std::string text = edidDescriptorText(noise, kEdidMonitorNameTag);
        for (char c : text) {
            EXPECT_TRUE(c >= 32 && c <= 126);
        }
        // A 32-bit serial has at most ten decimal digits, as 4294967295 shows.
        EXPECT_LE(edidNumericSerial(noise).size(), 10u);
    }
}

TEST(EdidTest, InputBeyondTheLargestEdidIsNotSearched) {
    // The tag and text start at kMaxEdidBytes, just past the limit, and no byte before them is
    // 0x00, so the search is expected to find nothing.
    Bytes huge(kMaxEdidBytes + 64, 0x01);
    const Bytes tail{0x00, 0xFC, 0x00, 'L', 'A', 'T', 'E'};
    std::copy(tail.begin(), tail.end(), huge.begin() + long(kMaxEdidBytes));
    EXPECT_EQ(edidDescriptorText(huge, kEdidMonitorNameTag), "");
}

} // namespace
} // namespace stelo::win32
