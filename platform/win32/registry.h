#pragma once

// Registry reads in the shape of the Windows calls (open, query, enumerate, close), on top of
// the prefix's hive files. A key handle names a key path: every call through it sees the file
// as it is on disk now, so a handle kept open follows changes, and a key that disappears gives
// ERROR_KEY_DELETED. Names are UTF-8 and compared without regard to case.

#include "win32/registry_tree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stelo::win32 {

using RegKey = std::int64_t;

// The predefined hive handles; they are always open and closing them does nothing.
inline constexpr RegKey HKEY_CURRENT_USER = 0x80000001;
inline constexpr RegKey HKEY_LOCAL_MACHINE = 0x80000002;

// Status codes as Windows reports them.
inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_MORE_DATA = 234;
inline constexpr long ERROR_NO_MORE_ITEMS = 259;
inline constexpr long ERROR_KEY_DELETED = 1018;

struct RegValue {
    std::uint32_t type = REG_NONE;
    std::vector<std::uint8_t> data;

    // REG_SZ and REG_EXPAND_SZ data up to its first NUL; nothing for other types.
    std::optional<std::string> text() const;
    // REG_DWORD data; nothing for other types.
    std::optional<std::uint32_t> dword() const;
};

// Opens parent\subKey for reading; *result is a new handle the caller closes with regCloseKey.
// An empty subKey opens parent itself again.
long regOpenKey(RegKey parent, std::string_view subKey, RegKey *result);
long regCloseKey(RegKey key);
// The value of an open key ("" is the default value).
long regQueryValue(RegKey key, std::string_view valueName, RegValue *value);
// The value of parent\subKey without keeping a handle.
long regGetValue(RegKey parent, std::string_view subKey, std::string_view valueName, RegValue *value);
// The name of the sub-key at index, in the order Windows enumerates them (by name, ignoring case).
long regEnumKey(RegKey key, std::uint32_t index, std::string *name);

// The handles given out by regOpenKey and not closed yet: callers check that they close what
// they open.
std::size_t regOpenKeyCount();

// Owns an opened key handle and closes it when it goes.
class UniqueRegKey {
public:
    UniqueRegKey() = default;
    explicit UniqueRegKey(RegKey key)
        : m_key(key) {}
    UniqueRegKey(UniqueRegKey &&other) noexcept
        : m_key(other.release()) {}
    UniqueRegKey &operator=(UniqueRegKey &&other) noexcept;
    UniqueRegKey(const UniqueRegKey &) = delete;
    UniqueRegKey &operator=(const UniqueRegKey &) = delete;
    ~UniqueRegKey() { reset(); }

    // Opens parent\subKey; the status is that of regOpenKey.
    long open(RegKey parent, std::string_view subKey);

    RegKey get() const { return m_key; }
    bool isOpen() const { return m_key != 0; }
    RegKey release();
    void reset();

private:
    RegKey m_key = 0;
};

} // namespace stelo::win32
