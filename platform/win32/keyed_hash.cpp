/*
 * Implements SipHash-2-4 over byte spans and a process-wide keyed hash on it: SipState holds the
 * four state words, absorb runs two rounds per 8-byte message word, and keyedHash draws its key
 * once from std::random_device and reuses it.
 */
#include "win32/keyed_hash.h"

#include <bit>
#include <random>

namespace stelo::win32 {
namespace {

struct SipState {
    std::uint64_t v0;
    std::uint64_t v1;
    std::uint64_t v2;
    std::uint64_t v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    // Each word enters through v3 before the two rounds and through v0 after them.
    void absorb(std::uint64_t word) {
        v3 ^= word;
        round();
        round();
        v0 ^= word;
    }
};

// Fewer than eight bytes leave the high bytes zero, which builds the tail word.
std::uint64_t littleEndianWord(std::span<const std::uint8_t> bytes) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        word |= std::uint64_t(bytes[i]) << (8 * i);
    }
    return word;
}

struct ProcessKey {
    std::uint64_t k0;
    std::uint64_t k1;
};

ProcessKey drawProcessKey() {
    std::random_device source;
    const auto word = [&] {
        return (std::uint64_t(source()) << 32) | source();
    };
    return {word(), word()};
}

} // namespace

std::uint64_t sipHash24(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> bytes) noexcept {
    SipState state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
                   k1 ^ 0x7465646279746573ULL};
    const std::size_t whole = bytes.size() / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        state.absorb(littleEndianWord(bytes.subspan(at, 8)));
    }
    // The 0 to 7 leftover bytes share the last word with the length modulo 256 in its top byte: 11
    // bytes give one whole word, then three bytes plus 11 shifted left by 56.
    state.absorb(littleEndianWord(bytes.subspan(whole)) | (std::uint64_t(bytes.size()) << 56));
    state.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i) {
        state.round();
    }
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

std::uint64_t keyedHash(std::span<const std::uint8_t> bytes) noexcept {
    // Drawn on the first call only; function-local static initialisation is thread-safe, so the
    // process uses one key.
    static const ProcessKey key = drawProcessKey();
    return sipHash24(key.k0, key.k1, bytes);
}

} // namespace stelo::win32
