/*
 * Checks sipHash24 against the reference SipHash-2-4 vectors, and checks that keyedHash uses a key
 * of its own: it gives the same hash for equal text, and a different one from hashing those bytes
 * under a zero key.
 */
#include "win32/keyed_hash.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace stelo::win32 {
namespace {

TEST(KeyedHash, IsSipHash24) {
    // The published vectors: key 00..0f, message 00, 01, ... of the given length.
    struct Case {
        std::size_t length;
        std::uint64_t hash;
    };
    // The key bytes 00..0f, read as two little-endian 64-bit halves.
    const std::uint64_t k0 = 0x0706050403020100ULL;
    const std::uint64_t k1 = 0x0f0e0d0c0b0a0908ULL;
    for (const Case &c :
         {Case{0, 0x726fdb47dd0e0e31ULL}, Case{1, 0x74f839c593dc67fdULL}, Case{7, 0xab0200f58b01d137ULL},
          Case{8, 0x93f5f5799a932462ULL}, Case{15, 0xa129ca6149be45e5ULL}}) {
        std::vector<std::uint8_t> message(c.length);
        // The message for length n is the bytes 0, 1, ..., n-1.
        std::iota(message.begin(), message.end(), std::uint8_t{0});
        EXPECT_EQ(sipHash24(k0, k1, message), c.hash) << c.length;
    }
}

TEST(KeyedHash, TheProcessKeyIsNotTheZeroKey) {
    const std::u16string text = u"software";
    EXPECT_EQ(keyedHash(text), keyedHash(std::u16string(text)));
    // The UTF-16 code units viewed as raw bytes in host order, two bytes per unit.
    const std::span bytes(reinterpret_cast<const std::uint8_t *>(text.data()), text.size() * 2);
    EXPECT_NE(keyedHash(text), sipHash24(0, 0, bytes));
}

} // namespace
} // namespace stelo::win32
