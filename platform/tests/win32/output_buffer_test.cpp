/*
 * Checks OutputBuffer: values are written low byte first and cut to their width, and the storage
 * grows in two ways. It starts at 8192 bytes; byte-at-a-time writes triple it, and a block write
 * larger than the tripled size grows it to exactly the length needed.
 */
#include "win32/output_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace stelo::win32 {
namespace {

// Copies the written bytes into a vector so they can be compared as a whole.
std::vector<std::uint8_t> written(const OutputBuffer &out) {
    return {out.getBytes().begin(), out.getBytes().end()};
}

TEST(OutputBufferTest, ValuesAreWrittenLowByteFirst) {
    OutputBuffer out;
    out.writeUint32(0x01020304);
    // Only the low 16 bits are written: 34 12.
    out.writeUint16(0xABCD1234);
    // Only the low 8 bits are written: FF.
    out.writeByte(0x1FF);
    out.writeBytes(std::vector<std::uint8_t>{9, 8});
    EXPECT_EQ(written(out), (std::vector<std::uint8_t>{0x04, 0x03, 0x02, 0x01, 0x34, 0x12, 0xFF, 9, 8}));
}

TEST(OutputBufferTest, SingleBytesTripleTheStorage) {
    OutputBuffer out;
    EXPECT_EQ(out.storageSize(), 8192u);
    for (int i = 0; i < 8193; ++i) {
        out.writeByte(static_cast<std::uint32_t>(i));
    }
    // The 8193rd byte does not fit in 8192, and three times 8192 is 24576.
    EXPECT_EQ(out.storageSize(), 24576u);
    ASSERT_EQ(out.getBytes().size(), 8193u);
    // Each byte is i & 0xFF, so 8191 gives 0xFF and 8192 gives 0.
    EXPECT_EQ(out.getBytes()[8191], 0xFF);
    EXPECT_EQ(out.getBytes()[8192], 0x00);
}

TEST(OutputBufferTest, BlocksGrowTheStorageToExactlyWhatIsNeeded) {
    OutputBuffer out;
    out.writeBytes(std::vector<std::uint8_t>(62, 1));
    EXPECT_EQ(out.storageSize(), 8192u);
    std::vector<std::uint8_t> block(262144, 2);
    block.back() = 3;
    out.writeBytes(block);
    // 62 + 262144 = 262206, which is more than tripling would give (24576), so the storage grows
    // to exactly that size.
    EXPECT_EQ(out.storageSize(), 262206u);
    EXPECT_EQ(out.length(), 262206u);
    EXPECT_EQ(out.getBytes()[61], 1);
    EXPECT_EQ(out.getBytes()[62], 2);
    EXPECT_EQ(out.getBytes().back(), 3);
}

} // namespace
} // namespace stelo::win32
