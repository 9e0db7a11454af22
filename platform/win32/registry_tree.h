#pragma once

// One registry hive as Wine keeps it on disk (system.reg, user.reg): the text format
// "WINE REGISTRY Version 2" with [key] sections and "name"=data lines. The parsed tree is
// immutable and shared between readers; a changed file gives a new tree.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stelo::win32 {

// Value types as Windows numbers them.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_LINK = 6;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;
inline constexpr std::uint32_t REG_QWORD = 11;

// The registry's own limits: a key name of at most 255 characters, at most 512 levels of keys.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxKeyDepth = 512;

struct RegistryValue {
    std::u16string name; // "" is the key's default value ("@" in the file)
    std::u16string foldedName;
    std::uint32_t type = REG_NONE;
    // The bytes Windows would hand out: texts are UTF-16LE with their terminating NUL.
    std::vector<std::uint8_t> data;
};

struct RegistryKeyNode {
    std::u16string name;
    std::u16string foldedName;
    std::vector<RegistryValue> values;   // sorted by folded name, one per name
    std::vector<std::uint32_t> children; // node indexes, sorted by folded name
    bool isLink = false;                 // "#link": opening it opens its SymbolicLinkValue instead
};

class RegistryTree {
public:
    static constexpr std::uint32_t root = 0;

    RegistryTree();

    const RegistryKeyNode &node(std::uint32_t index) const { return m_nodes[index]; }
    std::size_t keyCount() const { return m_nodes.size(); }

    // The child of a key whose folded name is foldedName.
    std::optional<std::uint32_t> child(std::uint32_t parent, std::u16string_view foldedName) const;
    // The value of a key with that name, compared without regard to case.
    const RegistryValue *value(std::uint32_t key, std::u16string_view name) const;

private:
    friend class RegistryTreeBuilder;
    std::vector<RegistryKeyNode> m_nodes;
};

// The non-empty components of a key path written with backslashes, the first most of them.
std::vector<std::u16string_view>
keyPathComponents(std::u16string_view path, std::size_t most = std::numeric_limits<std::size_t>::max());

// Reads a hive file's text. Lines that do not parse are skipped, and so is a key past the
// registry's limits with its values; text that does not start with the Wine header gives an
// empty tree, as Wine itself refuses such a file.
RegistryTree parseRegistryText(std::string_view text);

} // namespace stelo::win32
