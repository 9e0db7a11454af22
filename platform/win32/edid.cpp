/*
 * Pulls the manufacturer code, a tagged descriptor text and the numeric serial out of raw EDID
 * bytes. Only the descriptor search is capped at kMaxEdidBytes, and only it reports its steps to
 * an observer.
 */
#include "win32/edid.h"

#include <algorithm>

namespace stelo::win32 {
namespace {

constexpr std::size_t kSearchStart = 70;

std::span<const std::uint8_t> capped(std::span<const std::uint8_t> edid) {
    return edid.first(std::min(edid.size(), kMaxEdidBytes));
}

bool isPrintable(std::uint8_t byte) {
    return byte >= 32 && byte <= 126;
}

} // namespace

std::string edidManufacturer(std::span<const std::uint8_t> edid) {
    if (edid.size() < 10) {
        return {};
    }
    // Bytes 8-9 are read big-endian and split into three 5-bit fields, each ORed with 0x40, so 1
    // gives 'A' and 26 gives 'Z'.
    const unsigned word = (unsigned{edid[8]} << 8) | edid[9];
    std::string code;
    for (int shift : {10, 5, 0}) {
        code.push_back(static_cast<char>(((word >> shift) & 0x1F) | 0x40));
    }
    return code;
}

std::string edidDescriptorText(std::span<const std::uint8_t> edid, std::uint16_t tagWord,
                               EdidSearchObserver *observer) {
    edid = capped(edid);
    for (std::size_t i = kSearchStart; i + 1 < edid.size(); ++i) {
        // The pair is read little-endian, so tagWord 0xFC00 matches the bytes 0x00, 0xFC.
        const std::uint16_t word = static_cast<std::uint16_t>(edid[i] | (edid[i + 1] << 8));
        if (word != tagWord) {
            continue;
        }
        if (observer != nullptr) {
            observer->tagFound(word, i);
        }
        std::string text;
        // The text starts three bytes after the tag's first byte, one byte past the pair. It stops
        // at the first byte outside 32..126 or at the end of the data.
        for (std::size_t j = i + 3; j < edid.size(); ++j) {
            if (!isPrintable(edid[j])) {
                if (observer != nullptr) {
                    observer->unprintableByte(edid[j], j);
                }
                break;
            }
            text.push_back(static_cast<char>(edid[j]));
        }
        // An empty text does not end the search: the scan goes on from the next byte.
        if (!text.empty()) {
            if (observer != nullptr) {
                observer->fieldFound(text);
            }
            return text;
        }
    }
    return {};
}

std::string edidNumericSerial(std::span<const std::uint8_t> edid) {
    if (edid.size() <= 15) {
        return {};
    }
    const auto serialBytes = edid.subspan(12, 4);
    if (std::all_of(serialBytes.begin(), serialBytes.end(),
                    [](std::uint8_t b) { return b == 0x00 || b == 0xFF; })) {
        return {};
    }
    std::uint32_t serial = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        // The bytes are little-endian: 0x01, 0x00, 0x00, 0x00 give "1".
        serial |= std::uint32_t{serialBytes[k]} << (8 * k);
    }
    return std::to_string(serial);
}

} // namespace stelo::win32
