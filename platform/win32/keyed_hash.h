#pragma once

// Hash tables whose keys come from files we do not control (registry hives, launcher data) hash
// with a key drawn once per process: with a fixed hash, a file of keys chosen to collide turns
// every lookup into a walk of one long chain, and the parse grows with the square of the keys.
// SipHash-2-4 with a 128-bit secret, so collisions cannot be chosen without knowing it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace stelo::win32 {

// SipHash-2-4 of bytes under the given 128-bit key (k0 the first eight key bytes, little-endian).
std::uint64_t sipHash24(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> bytes) noexcept;

// The hash of bytes under this process's secret key.
std::uint64_t keyedHash(std::span<const std::uint8_t> bytes) noexcept;

inline std::uint64_t keyedHash(std::u16string_view text) noexcept {
    return keyedHash(std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size() * 2));
}

} // namespace stelo::win32
