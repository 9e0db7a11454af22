/*
 * Provides Windows-style registry calls over the hive trees that hiveTree returns. Opening a key
 * resolves its path, following link keys, and stores the resolved location under a numeric handle
 * in one process-wide table. Later calls look that location up and walk it again from the hive's
 * root in the tree as it is at that moment, so a key removed since opening reports
 * ERROR_KEY_DELETED rather than old data. The two predefined hive handles have no table entry, and
 * closing them does nothing. UniqueRegKey holds one handle and closes it on reset, open or
 * move-assignment.
 */
#include "win32/registry.h"

#include "win32/le_bytes.h"
#include "win32/registry_hive.h"
#include "win32/unicode.h"

#include <mutex>
#include <unordered_map>

namespace stelo::win32 {
namespace {

// Links may point at links; a longer chain is taken for a loop.
constexpr int kMaxLinkHops = 16;

// The first handle given out; handles grow by 4 as on Windows and are never reused.
constexpr RegKey kFirstHandle = 0x100;
// Windows' predefined hive handles, which a handle given out must never equal.
constexpr RegKey kPredefinedFirst = 0x80000000;
// 0x80000000 − 0x100 is a multiple of 4, so stepping by 4 would land exactly on this range without
// the skip in add.
constexpr RegKey kPredefinedLast = 0x800000FF;

// Where an open key is: its hive and the folded names of its path, links already followed.
struct KeyLocation {
    Hive hive = Hive::LocalMachine;
    std::vector<std::u16string> path;
};

class HandleTable {
public:
    // The location is stored by value, and find returns a copy. A caller therefore keeps its
    // location even if another thread closes the handle meanwhile.
    RegKey add(KeyLocation location) {
        std::lock_guard lock(m_mutex);
        const RegKey key = m_next;
        m_next += 4;
        // The check runs after stepping, so the handle given out next is already past the range.
        // Jumping to 0x80000100 keeps every handle a multiple of 4.
        if (m_next >= kPredefinedFirst && m_next <= kPredefinedLast) {
            m_next = kPredefinedLast + 1;
        }
        m_open.emplace(key, std::move(location));
        return key;
    }

    bool remove(RegKey key) {
        std::lock_guard lock(m_mutex);
        // An unknown or already closed handle gives false, which regCloseKey reports as
        // ERROR_INVALID_HANDLE.
        return m_open.erase(key) > 0;
    }

    std::size_t size() const {
        std::lock_guard lock(m_mutex);
        return m_open.size();
    }

    std::optional<KeyLocation> find(RegKey key) const {
        std::lock_guard lock(m_mutex);
        const auto it = m_open.find(key);
        if (it == m_open.end()) {
            return std::nullopt;
        }
        return it->second;
    }

private:
    mutable std::mutex m_mutex;
    RegKey m_next = kFirstHandle;
    std::unordered_map<RegKey, KeyLocation> m_open;
};

HandleTable &handles() {
    // This local static is built once on first use, thread-safely, and is shared by every caller
    // in the process.
    static HandleTable table;
    return table;
}

std::optional<KeyLocation> locationOf(RegKey key) {
    // The predefined handles are hive roots with an empty path and never go through the table.
    if (key == HKEY_LOCAL_MACHINE) {
        return KeyLocation{Hive::LocalMachine, {}};
    }
    if (key == HKEY_CURRENT_USER) {
        return KeyLocation{Hive::CurrentUser, {}};
    }
    return handles().find(key);
}

// The folded, non-empty components of a key path written with backslashes.
std::vector<std::u16string> splitPath(std::u16string_view path) {
    std::vector<std::u16string> parts;
    for (const std::u16string_view name : keyPathComponents(path)) {
        parts.push_back(foldCase(name));
    }
    return parts;
}

// The target of a link key: "\REGISTRY\Machine\..." or "\REGISTRY\User\<user>\...".
std::optional<KeyLocation> linkTarget(const RegistryTree &tree, std::uint32_t node) {
    const RegistryValue *value = tree.value(node, u"SymbolicLinkValue");
    if (value == nullptr || value->type != REG_LINK) {
        return std::nullopt;
    }
    std::vector<std::u16string> parts = splitPath(utf16FromLeBytes(value->data));
    // Parts are compared in folded form. "\REGISTRY\User\<user>\Software" skips the user part and
    // targets CurrentUser/software, whichever user it names.
    if (parts.size() >= 2 && parts[0] == u"registry" && parts[1] == u"machine") {
        return KeyLocation{Hive::LocalMachine, {parts.begin() + 2, parts.end()}};
    }
    if (parts.size() >= 3 && parts[0] == u"registry" && parts[1] == u"user") {
        return KeyLocation{Hive::CurrentUser, {parts.begin() + 3, parts.end()}};
    }
    return std::nullopt;
}

// Follows a path from its hive's root through the current tree, links included; the result is
// the location with every link replaced by its target.
std::optional<KeyLocation> resolve(KeyLocation wanted) {
    // Each pass walks from the root, and meeting a link restarts with the link's target plus the
    // rest of the path. There are 17 passes, so up to 16 links are followed; a 17th counts as a
    // loop and gives nothing.
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        const auto tree = hiveTree(wanted.hive);
        std::uint32_t node = RegistryTree::root;
        bool followedLink = false;
        for (std::size_t i = 0; i < wanted.path.size(); ++i) {
            const auto child = tree->child(node, wanted.path[i]);
            if (!child) {
                return std::nullopt;
            }
            if (tree->node(*child).isLink) {
                auto target = linkTarget(*tree, *child);
                if (!target) {
                    return std::nullopt;
                }
                // Appends the parts after the link: a\lnk\b with lnk leading to x gives x\b.
                target->path.insert(target->path.end(),
                                    wanted.path.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                    wanted.path.end());
                wanted = std::move(*target);
                followedLink = true;
                break;
            }
            node = *child;
        }
        if (!followedLink) {
            return wanted;
        }
    }
    return std::nullopt;
}

// The node of an open key in the tree of its hive as it is now.
struct OpenNode {
    std::shared_ptr<const RegistryTree> tree;
    std::uint32_t node = RegistryTree::root;
};

// No links are followed here because the stored path already has them replaced. A part missing
// from the current tree gives ERROR_KEY_DELETED.
long nodeOf(RegKey key, OpenNode *out) {
    const auto location = locationOf(key);
    if (!location) {
        return ERROR_INVALID_HANDLE;
    }
    out->tree = hiveTree(location->hive);
    out->node = RegistryTree::root;
    for (const auto &name : location->path) {
        const auto child = out->tree->child(out->node, name);
        if (!child) {
            return ERROR_KEY_DELETED;
        }
        out->node = *child;
    }
    return ERROR_SUCCESS;
}

} // namespace

std::optional<std::string> RegValue::text() const {
    // Both string types are decoded the same way; REG_EXPAND_SZ variables are left unexpanded.
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        return std::nullopt;
    }
    return utf16ToUtf8(utf16FromLeBytes(data));
}

std::optional<std::uint32_t> RegValue::dword() const {
    // Data shorter than 4 bytes gives nothing, and bytes past the fourth are ignored.
    if (type != REG_DWORD || data.size() < 4) {
        return std::nullopt;
    }
    return readLe32(data, 0);
}

long regOpenKey(RegKey parent, std::string_view subKey, RegKey *result) {
    auto location = locationOf(parent);
    // A null result pointer is reported as ERROR_INVALID_HANDLE too.
    if (!location || result == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    // An empty subKey adds no parts, so the call gives a new handle to parent's own location.
    for (auto &part : splitPath(utf8ToUtf16(subKey))) {
        location->path.push_back(std::move(part));
    }
    auto resolved = resolve(std::move(*location));
    if (!resolved) {
        return ERROR_FILE_NOT_FOUND;
    }
    *result = handles().add(std::move(*resolved));
    return ERROR_SUCCESS;
}

long regCloseKey(RegKey key) {
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) {
        return ERROR_SUCCESS;
    }
    return handles().remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

std::size_t regOpenKeyCount() {
    return handles().size();
}

long regQueryValue(RegKey key, std::string_view valueName, RegValue *value) {
    OpenNode open;
    if (const long status = nodeOf(key, &open); status != ERROR_SUCCESS) {
        return status;
    }
    const RegistryValue *found = open.tree->value(open.node, utf8ToUtf16(valueName));
    if (found == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    // A null value pointer makes this a plain existence check.
    if (value != nullptr) {
        value->type = found->type;
        value->data = found->data;
    }
    return ERROR_SUCCESS;
}

long regGetValue(RegKey parent, std::string_view subKey, std::string_view valueName, RegValue *value) {
    UniqueRegKey key;
    if (const long status = key.open(parent, subKey); status != ERROR_SUCCESS) {
        return status;
    }
    return regQueryValue(key.get(), valueName, value);
}

long regEnumKey(RegKey key, std::uint32_t index, std::string *name) {
    OpenNode open;
    if (const long status = nodeOf(key, &open); status != ERROR_SUCCESS) {
        return status;
    }
    const auto &children = open.tree->node(open.node).children;
    // Each call fetches the hive tree anew, so a listing spread over calls sees any change made
    // between them.
    if (index >= children.size()) {
        return ERROR_NO_MORE_ITEMS;
    }
    if (name != nullptr) {
        *name = utf16ToUtf8(open.tree->node(children[index]).name);
    }
    return ERROR_SUCCESS;
}

UniqueRegKey &UniqueRegKey::operator=(UniqueRegKey &&other) noexcept {
    if (this != &other) {
        // The self-move check keeps reset from closing the handle about to be taken.
        reset();
        m_key = other.release();
    }
    return *this;
}

long UniqueRegKey::open(RegKey parent, std::string_view subKey) {
    // An earlier handle is closed even when the new open fails, which leaves the wrapper empty
    // (0).
    reset();
    RegKey key = 0;
    const long status = regOpenKey(parent, subKey, &key);
    if (status == ERROR_SUCCESS) {
        m_key = key;
    }
    return status;
}

RegKey UniqueRegKey::release() {
    const RegKey key = m_key;
    // 0 marks the wrapper empty, which no handle equals since handles start at 0x100. The caller
    // now owns the handle and must close it.
    m_key = 0;
    return key;
}

void UniqueRegKey::reset() {
    if (m_key != 0) {
        regCloseKey(m_key);
        m_key = 0;
    }
}

} // namespace stelo::win32
