/*
 * Parses a PE image from a file or from memory through one Source interface. It checks the DOS and
 * PE headers, finds the section that holds the resource directory and keeps a copy of that
 * section's raw bytes. walkResources then flattens the three-level resource tree (type, name,
 * language) into a list of entries. findResource, name and data answer from that list and the
 * copied section, without reading the source again. Every offset taken from the image is checked
 * with fits before use, and sizes are capped by the constants here and by maxSectionBytes and
 * maxDirectoryEntries. An image with no resource directory still loads, with no entries.
 */
#include "win32/pe_file.h"

#include "win32/le_bytes.h"
#include "win32/regular_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace stelo::win32 {
namespace {

// Header offsets above 16 MiB are refused before anything is read there.
constexpr std::uint32_t kMaxHeaderOffset = 1u << 24;
// The section table is read in one piece, 40 bytes per section, so its size is capped here.
constexpr std::uint16_t kMaxSections = 96;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
// The resource table is the third data directory; each directory entry is 8 bytes, an RVA and a
// size.
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kHighBit = 0x80000000u;

// Subtracts instead of adding, so offset plus length cannot overflow: with available 20, offset 10
// and length UINT64_MAX, the second test fails.
bool fits(std::size_t available, std::uint64_t offset, std::uint64_t length) {
    return offset <= available && length <= available - offset;
}

struct Section {
    std::uint32_t virtualSize = 0;
    std::uint32_t virtualAddress = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;

    // The extent is the larger of the virtual and raw sizes, in 64 bits. The subtraction only runs
    // once rva is at least virtualAddress, so it cannot wrap.
    bool contains(std::uint32_t rva) const {
        const std::uint64_t extent = std::max(virtualSize, rawSize);
        return rva >= virtualAddress && rva - virtualAddress < extent;
    }
};

// One entry of a resource directory: its id or name, and the offset of what it points at
// (a sub-directory when isDirectory).
struct DirectoryEntry {
    ResourceId id;
    bool isDirectory = false;
    std::uint32_t offset = 0;
};

// Whether the name (a length, then that many UTF-16 units) at offset lies inside the directory.
bool nameFits(std::span<const std::uint8_t> directory, std::uint32_t offset) {
    // The length counts UTF-16 units, so the second test covers twice that many bytes after the
    // 2-byte count, computed in 64 bits.
    return fits(directory.size(), offset, 2) &&
           fits(directory.size(), std::uint64_t(offset) + 2, std::uint64_t(readLe16(directory, offset)) * 2);
}

} // namespace

// Lets load parse a file and a memory image the same way.
class PeFile::Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Exactly length bytes at offset, or nothing.
    virtual std::optional<std::vector<std::uint8_t>> read(std::uint64_t offset, std::size_t length) = 0;
};

class PeFile::MemorySource : public PeFile::Source {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes) {}
    std::uint64_t size() const override { return m_bytes.size(); }
    std::optional<std::vector<std::uint8_t>> read(std::uint64_t offset, std::size_t length) override {
        // The bytes are copied out, so nothing load keeps refers to the caller's span.
        if (!fits(m_bytes.size(), offset, length)) {
            return std::nullopt;
        }
        const auto first = m_bytes.begin() + static_cast<std::ptrdiff_t>(offset);
        return std::vector<std::uint8_t>(first, first + static_cast<std::ptrdiff_t>(length));
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

// Reads through the descriptor it opened: the path is looked at once, so what is read is what
// was found to be a regular file (a FIFO put at the path later would block a plain open).
class PeFile::FileSource : public PeFile::Source {
public:
    explicit FileSource(const std::filesystem::path &file) {
        // The size comes from the status taken at opening, so reads are bounded by the file as it
        // was then; a negative descriptor gives size 0 and isOpen false.
        RegularFileRead opening;
        m_fd = openRegularFile(file, opening);
        m_size = m_fd >= 0 ? static_cast<std::uint64_t>(opening.status.st_size) : 0;
    }
    ~FileSource() override {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // Not copyable, because two copies would close the same descriptor.
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    std::uint64_t size() const override { return m_size; }
    std::optional<std::vector<std::uint8_t>> read(std::uint64_t offset, std::size_t length) override {
        if (!fits(m_size, offset, length)) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> bytes(length);
        std::size_t got = 0;
        // pread may return fewer bytes than asked, so the loop continues at offset plus got. EINTR
        // retries; an error or 0 (end of file before length) gives nullopt, so a short result is
        // never returned.
        while (got < length) {
            const ssize_t n =
                ::pread(m_fd, bytes.data() + got, length - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return std::nullopt;
            }
            got += static_cast<std::size_t>(n);
        }
        return bytes;
    }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

std::optional<PeFile> PeFile::open(const std::filesystem::path &file) {
    // The source lives only while load runs; everything kept is copied into the PeFile.
    FileSource source(file);
    if (!source.isOpen()) {
        return std::nullopt;
    }
    return load(source);
}

std::optional<PeFile> PeFile::fromBytes(std::span<const std::uint8_t> image) {
    MemorySource source(image);
    return load(source);
}

std::optional<PeFile> PeFile::load(Source &source) {
    // A failed 64-byte read rejects images shorter than the DOS header, so bytes 0 and 1 and the
    // offset at 0x3C are always inside the buffer.
    const auto dos = source.read(0, 64);
    if (!dos || (*dos)[0] != 'M' || (*dos)[1] != 'Z') {
        return std::nullopt;
    }
    const std::uint32_t headerOffset = readLe32(*dos, 0x3C);
    if (headerOffset > kMaxHeaderOffset) {
        return std::nullopt;
    }
    // Signature (4) and file header (20).
    const auto header = source.read(headerOffset, 24);
    if (!header || std::memcmp(header->data(), "PE\0\0", 4) != 0) {
        return std::nullopt;
    }
    // The number of sections is at offset 2 of the file header and the optional header's size at
    // 16, each shifted by the 4-byte signature.
    const std::uint16_t sectionCount = readLe16(*header, 6);
    const std::uint16_t optionalSize = readLe16(*header, 20);
    if (sectionCount == 0 || sectionCount > kMaxSections) {
        return std::nullopt;
    }
    // optionalSize may be 0: that read succeeds with no bytes, and the size test then refuses it.
    const auto optional = source.read(std::uint64_t(headerOffset) + 24, optionalSize);
    if (!optional || optionalSize < 2) {
        return std::nullopt;
    }
    PeFile pe;
    const std::uint16_t magic = readLe16(*optional, 0);
    if (magic != kPe32Magic && magic != kPe32PlusMagic) {
        return std::nullopt;
    }
    pe.m_pe32Plus = magic == kPe32PlusMagic;
    // NumberOfRvaAndSizes lies at 92 in PE32 and at 108 in PE32+, whose wider fields push it on;
    // the directories follow it, so the resource entry is at 112 or 128.
    const std::size_t countOffset = pe.m_pe32Plus ? 108 : 92;
    const std::size_t directoriesOffset = countOffset + 4;
    const std::size_t resourceEntry = directoriesOffset + 8 * kResourceDirectoryIndex;
    if (!fits(optional->size(), countOffset, 4)) {
        return std::nullopt;
    }
    const std::uint32_t directoryCount = readLe32(*optional, countOffset);
    // Too few directories, or an optional header too short for the resource entry, means there are
    // no resources; the image is still accepted.
    if (directoryCount <= kResourceDirectoryIndex || !fits(optional->size(), resourceEntry, 8)) {
        return pe;
    }
    const std::uint32_t resourceRva = readLe32(*optional, resourceEntry);
    // A zero RVA or a zero size likewise means there is no resource table.
    if (resourceRva == 0 || readLe32(*optional, resourceEntry + 4) == 0) {
        return pe;
    }
    const auto table =
        source.read(std::uint64_t(headerOffset) + 24 + optionalSize, std::size_t(sectionCount) * 40);
    if (!table) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const std::size_t at = i * 40;
        const Section section{readLe32(*table, at + 8), readLe32(*table, at + 12), readLe32(*table, at + 16),
                              readLe32(*table, at + 20)};
        // The first section whose extent holds the resource RVA is used; a later overlapping one
        // is never looked at.
        if (!section.contains(resourceRva)) {
            continue;
        }
        // The directory must start inside the raw bytes, not in the extra virtual size. With
        // VirtualAddress 0x3000, rawSize 0x200, virtualSize 0x1000 and RVA 0x3400, the RVA is
        // contained, but 0x400 >= 0x200, so the image is refused.
        if (section.rawSize > maxSectionBytes || resourceRva - section.virtualAddress >= section.rawSize) {
            return std::nullopt;
        }
        auto bytes = source.read(section.rawOffset, section.rawSize);
        if (!bytes) {
            return std::nullopt;
        }
        pe.m_section = std::move(*bytes);
        pe.m_sectionRva = section.virtualAddress;
        pe.walkResources(resourceRva - section.virtualAddress);
        return pe;
    }
    // When no section holds the RVA, the image is refused rather than loaded without resources.
    return std::nullopt;
}

std::span<const std::uint8_t> PeFile::directory() const {
    // Every offset in the resource tree is relative to this start. load only walks from an offset
    // below the section's size.
    return std::span<const std::uint8_t>(m_section).subspan(m_directoryOffset);
}

void PeFile::walkResources(std::uint32_t directoryOffset) {
    // directory() reads m_directoryOffset, so it must be set first.
    m_directoryOffset = directoryOffset;
    const std::span<const std::uint8_t> tree = directory();
    // A running total of entries across all directories. A type or name directory that many
    // entries point at is read again each time, and this total bounds that work.
    std::size_t visited = 0;

    // The entries of the directory at offset; empty when it does not fit or the cap is reached.
    const auto entriesOf = [&](std::uint32_t offset) {
        std::vector<DirectoryEntry> entries;
        if (!fits(tree.size(), offset, 16)) {
            return entries;
        }
        // The named and numbered entry counts sit at offsets 12 and 14 of the 16-byte header; the
        // entries follow it, 8 bytes each.
        const std::size_t count = std::size_t(readLe16(tree, offset + 12)) + readLe16(tree, offset + 14);
        // A directory that overruns the section, or would pass the cap, sets visited to the cap,
        // so every later directory also gives nothing.
        if (!fits(tree.size(), std::uint64_t(offset) + 16, std::uint64_t(count) * 8) ||
            count > maxDirectoryEntries - visited) {
            visited = maxDirectoryEntries;
            return entries;
        }
        visited += count;
        entries.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = offset + 16 + i * 8;
            const std::uint32_t name = readLe32(tree, at);
            const std::uint32_t target = readLe32(tree, at + 4);
            DirectoryEntry entry;
            // The high bit of the target marks a sub-directory; the low 31 bits are an offset from
            // the directory's start.
            entry.isDirectory = (target & kHighBit) != 0;
            entry.offset = target & ~kHighBit;
            // The high bit of the name marks a string name at that offset. An entry whose name
            // overruns is dropped, but it still counts toward visited.
            if ((name & kHighBit) != 0) {
                entry.id.named = true;
                entry.id.nameOffset = name & ~kHighBit;
                if (!nameFits(tree, entry.id.nameOffset)) {
                    continue;
                }
            } else {
                entry.id.id = name;
            }
            entries.push_back(std::move(entry));
        }
        return entries;
    };

    for (const auto &type : entriesOf(0)) {
        if (!type.isDirectory) {
            continue;
        }
        for (const auto &name : entriesOf(type.offset)) {
            if (!name.isDirectory) {
                continue;
            }
            for (const auto &language : entriesOf(name.offset)) {
                // A leaf must be a data entry with a numbered language whose 16-byte record fits;
                // any other leaf is skipped.
                if (language.isDirectory || language.id.named || !fits(tree.size(), language.offset, 16)) {
                    continue;
                }
                ResourceEntry entry;
                entry.type = type.id;
                entry.name = name.id;
                entry.language = language.id.id;
                // The record holds an RVA rather than a section offset, then the size and the code
                // page; data() turns the RVA into an offset.
                entry.dataRva = readLe32(tree, language.offset);
                entry.size = readLe32(tree, language.offset + 4);
                entry.codePage = readLe32(tree, language.offset + 8);
                m_resources.push_back(entry);
            }
        }
    }
}

// Prefers the entry with language 0, otherwise the first match in tree order; the result points
// into m_resources, or is null when nothing matches.
const ResourceEntry *PeFile::findResource(std::uint32_t type, std::uint32_t name) const {
    const ResourceEntry *first = nullptr;
    for (const auto &entry : m_resources) {
        if (!entry.type.is(type) || !entry.name.is(name)) {
            continue;
        }
        if (entry.language == 0) {
            return &entry;
        }
        if (first == nullptr) {
            first = &entry;
        }
    }
    return first;
}

// Numbered ids give an empty string. A name is read again from the section and checked again with
// nameFits, as a length followed by that many UTF-16 units, with no terminator.
std::u16string PeFile::name(const ResourceId &id) const {
    std::u16string text;
    if (!id.named) {
        return text;
    }
    const std::span<const std::uint8_t> tree = directory();
    if (!nameFits(tree, id.nameOffset)) {
        return text;
    }
    const std::uint16_t length = readLe16(tree, id.nameOffset);
    text.reserve(length);
    for (std::uint32_t i = 0; i < length; ++i) {
        text.push_back(static_cast<char16_t>(readLe16(tree, id.nameOffset + 2 + 2 * i)));
    }
    return text;
}

std::optional<std::span<const std::uint8_t>> PeFile::data(const ResourceEntry &entry) const {
    // An RVA below the section's start cannot lie in it. Then fits bounds the offset, so data
    // lying in another section gives nullopt. For example, with section RVA 0x4000, a dataRva of
    // 0x4100 and size 0x20 give offset 0x100.
    if (entry.dataRva < m_sectionRva) {
        return std::nullopt;
    }
    const std::uint64_t offset = entry.dataRva - m_sectionRva;
    if (!fits(m_section.size(), offset, entry.size)) {
        return std::nullopt;
    }
    return std::span<const std::uint8_t>(m_section).subspan(static_cast<std::size_t>(offset), entry.size);
}

} // namespace stelo::win32
