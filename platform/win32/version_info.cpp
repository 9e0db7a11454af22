#include "win32/version_info.h"

#include "win32/le_bytes.h"
#include "win32/pe_file.h"

#include <string_view>

namespace stelo::win32 {
namespace {

constexpr std::uint32_t kVersionInfoId = 1;
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::size_t kFixedInfoSize = 52;
constexpr std::u16string_view kVersionKey = u"VS_VERSION_INFO";

std::optional<std::span<const std::uint8_t>> versionResource(const PeFile &pe) {
    const ResourceEntry *entry = pe.findResource(RT_VERSION, kVersionInfoId);
    if (entry == nullptr) {
        return std::nullopt;
    }
    return pe.data(*entry);
}

} // namespace

FileVersion FileVersion::fromFixedInfo(const FixedFileInfo &info) {
    return {
        static_cast<std::uint16_t>(info.fileVersionMS >> 16), static_cast<std::uint16_t>(info.fileVersionMS),
        static_cast<std::uint16_t>(info.fileVersionLS >> 16), static_cast<std::uint16_t>(info.fileVersionLS)};
}

std::string FileVersion::text() const {
    return std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch) + '.' +
           std::to_string(build);
}

std::optional<std::vector<std::uint8_t>> readVersionResource(const std::filesystem::path &file) {
    const auto pe = PeFile::open(file);
    if (!pe) {
        return std::nullopt;
    }
    const auto bytes = versionResource(*pe);
    if (!bytes) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

std::uint32_t versionInfoSize(const std::filesystem::path &file) {
    const auto pe = PeFile::open(file);
    if (!pe) {
        return 0;
    }
    const auto bytes = versionResource(*pe);
    if (!bytes || bytes->empty()) {
        return 0;
    }
    return static_cast<std::uint32_t>(bytes->size()) * 2 + 4;
}

std::optional<FixedFileInfo> parseFixedFileInfo(std::span<const std::uint8_t> block) {
    // wLength, wValueLength, wType, the key with its NUL, then padding to 32 bits.
    const std::size_t keyOffset = 6;
    const std::size_t valueOffset = (keyOffset + (kVersionKey.size() + 1) * 2 + 3) & ~std::size_t(3);
    if (block.size() < valueOffset + kFixedInfoSize) {
        return std::nullopt;
    }
    const std::uint16_t length = readLe16(block, 0);
    const std::uint16_t valueLength = readLe16(block, 2);
    if (length < valueOffset + kFixedInfoSize || length > block.size() || valueLength < kFixedInfoSize) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i <= kVersionKey.size(); ++i) {
        const char16_t expected = i < kVersionKey.size() ? kVersionKey[i] : u'\0';
        if (readLe16(block, keyOffset + 2 * i) != expected) {
            return std::nullopt;
        }
    }
    if (readLe32(block, valueOffset) != kFixedInfoSignature) {
        return std::nullopt;
    }
    return FixedFileInfo{readLe32(block, valueOffset + 8), readLe32(block, valueOffset + 12),
                         readLe32(block, valueOffset + 16), readLe32(block, valueOffset + 20)};
}

} // namespace stelo::win32
