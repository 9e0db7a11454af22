#pragma once

// Reading the resources of a Windows executable (PE32 or PE32+) without loading it. Only the
// headers and the section that holds the resource directory are read. Every offset, size and
// count taken from the file is checked against the bytes that are there, and the resource walk
// is capped, so a damaged or hostile file gives "nothing", never a crash or a long loop.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace stelo::win32 {

// Resource types as Windows numbers them.
inline constexpr std::uint32_t RT_ICON = 3;
inline constexpr std::uint32_t RT_GROUP_ICON = 14;
inline constexpr std::uint32_t RT_VERSION = 16;

// A resource type or name: a number, or a text when the file names the entry. A text is read
// only when asked for (PeFile::name): a walk that copied every name would cost the names' length
// times the entries, which a small hostile file makes gigabytes.
struct ResourceId {
    std::uint32_t id = 0;
    bool named = false;
    // Where the name lies in the resource directory, when named.
    std::uint32_t nameOffset = 0;

    bool is(std::uint32_t number) const { return !named && id == number; }
};

// One leaf of the resource directory (type / name / language).
struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    std::uint32_t language = 0;
    std::uint32_t codePage = 0;
    std::uint32_t dataRva = 0;
    std::uint32_t size = 0;
};

class PeFile {
public:
    // Section data above this is not read (real resource sections are a few MiB).
    static constexpr std::uint32_t maxSectionBytes = 64u << 20;
    // The resource walk stops after this many directory entries.
    static constexpr std::size_t maxDirectoryEntries = 1u << 16;

    static std::optional<PeFile> open(const std::filesystem::path &file);
    static std::optional<PeFile> fromBytes(std::span<const std::uint8_t> image);

    bool isPe32Plus() const { return m_pe32Plus; }

    // Every resource in directory order; empty for a file without resources.
    const std::vector<ResourceEntry> &resources() const { return m_resources; }
    // The resource of a numbered type and name: the language-neutral one when there is one,
    // else the first.
    const ResourceEntry *findResource(std::uint32_t type, std::uint32_t name) const;
    // The text of a named type or name; "" for a number.
    std::u16string name(const ResourceId &id) const;
    // The bytes of a resource; nothing when they do not lie inside the resource section.
    std::optional<std::span<const std::uint8_t>> data(const ResourceEntry &entry) const;

private:
    class Source;
    class MemorySource;
    class FileSource;
    static std::optional<PeFile> load(Source &source);
    void walkResources(std::uint32_t directoryOffset);
    // The resource directory and what follows it in the section.
    std::span<const std::uint8_t> directory() const;

    bool m_pe32Plus = false;
    std::uint32_t m_sectionRva = 0;
    std::uint32_t m_directoryOffset = 0;
    std::vector<std::uint8_t> m_section;
    std::vector<ResourceEntry> m_resources;
};

} // namespace stelo::win32
