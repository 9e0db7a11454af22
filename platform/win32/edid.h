#pragma once

// Texts read from a display's EDID block (VESA E-EDID: 128-byte blocks, extension blocks
// following). The backend matches these texts as they are, quirks included, so the rules here
// are deliberately literal: the descriptor search starts at byte 70 and runs on through the
// extension blocks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace stelo::win32 {

// A base block and 255 extensions; anything beyond cannot be EDID and is not looked at.
inline constexpr std::size_t kMaxEdidBytes = 256 * 128;

inline constexpr std::uint16_t kEdidMonitorNameTag = 0xFC00;
inline constexpr std::uint16_t kEdidSerialNumberTag = 0xFF00;

// Told about each step of a descriptor search, so that the caller can log it.
class EdidSearchObserver {
public:
    virtual ~EdidSearchObserver() = default;
    // The two bytes at index read as the tag word being searched for.
    virtual void tagFound(std::uint16_t word, std::size_t index) = 0;
    // Collection stopped at a byte outside 32..126.
    virtual void unprintableByte(std::uint8_t byte, std::size_t index) = 0;
    virtual void fieldFound(std::string_view text) = 0;
};

// The three-letter manufacturer code from bytes 8-9; "" for fewer than 10 bytes.
std::string edidManufacturer(std::span<const std::uint8_t> edid);

// The printable text that follows the first 0x00, tag pair (tagWord = tag << 8) found from byte 70
// on and whose first character is printable; "" when there is none.
std::string edidDescriptorText(std::span<const std::uint8_t> edid, std::uint16_t tagWord,
                               EdidSearchObserver *observer = nullptr);

// Bytes 12-15 as an unsigned little-endian decimal; "" for 15 bytes or fewer, or when each of the
// four bytes is 0x00 or 0xFF.
std::string edidNumericSerial(std::span<const std::uint8_t> edid);

} // namespace stelo::win32
