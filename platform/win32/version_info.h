#pragma once

// The version resource of a Windows executable (RT_VERSION, VS_VERSIONINFO) and its fixed part
// (VS_FIXEDFILEINFO), read with the bounds-checked PE reader.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace stelo::win32 {

struct FixedFileInfo {
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
};

// The four numbers of a file version, most significant first.
struct FileVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t patch = 0;
    std::uint16_t build = 0;

    static FileVersion fromFixedInfo(const FixedFileInfo &info);
    // "a.b.c.d"
    std::string text() const;
};

// The version resource (type RT_VERSION, name 1) of an executable; nothing when the file is
// not a readable PE file or has no such resource.
std::optional<std::vector<std::uint8_t>> readVersionResource(const std::filesystem::path &file);

// What Windows' GetFileVersionInfoSize gives for the file: twice the resource plus 4 bytes
// (room Windows keeps for converted texts); 0 when there is no version resource.
std::uint32_t versionInfoSize(const std::filesystem::path &file);

// The fixed part of a version block (the "\" query); nothing when the block is not a
// VS_VERSIONINFO or has no valid fixed part.
std::optional<FixedFileInfo> parseFixedFileInfo(std::span<const std::uint8_t> block);

} // namespace stelo::win32
