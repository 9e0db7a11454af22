#pragma once

// Windows keeps names and texts as UTF-16 and compares registry and file names without regard to
// case; the rest of the platform layer speaks UTF-8. These are the conversions between the two.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace stelo::win32 {

// Invalid UTF-8 sequences and lone surrogates become U+FFFD; nothing is dropped silently.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// A text stored as little-endian UTF-16 bytes (a registry string value), up to its first NUL; an
// odd last byte is ignored.
std::u16string utf16FromLeBytes(std::span<const std::uint8_t> bytes);

// The case-folded form used to compare names. It folds ASCII, Latin-1, Greek and Cyrillic
// letters, the scripts that appear in key and file names; other characters compare exactly.
char16_t foldCase(char16_t c);
std::u16string foldCase(std::u16string_view text);

bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

} // namespace stelo::win32
