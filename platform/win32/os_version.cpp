/*
 * Reads the Windows version from the local machine's CurrentVersion registry key. The two DWORD
 * numbers are preferred, then the dotted CurrentVersion text, and the service pack comes from the
 * trailing digits of CSDVersion. A value that is missing or cannot be parsed leaves the OsVersion
 * default in place, and a key that cannot be opened gives all the defaults. verifyVersionAtLeast
 * reads the registry again on each call.
 */
#include "win32/os_version.h"

#include "win32/registry.h"

#include <charconv>
#include <optional>
#include <string>
#include <tuple>

namespace stelo::win32 {
namespace {

constexpr std::string_view kCurrentVersionKey = "Software\\Microsoft\\Windows NT\\CurrentVersion";

// Gives nullopt when the query fails; otherwise whatever value.dword() gives.
std::optional<uint32_t> dwordValue(RegKey key, std::string_view name) {
    RegValue value;
    return regQueryValue(key, name, &value) == ERROR_SUCCESS ? value.dword() : std::nullopt;
}

std::optional<std::string> textValue(RegKey key, std::string_view name) {
    RegValue value;
    return regQueryValue(key, name, &value) == ERROR_SUCCESS ? value.text() : std::nullopt;
}

// The leading decimal number of text, and what follows it.
std::optional<uint32_t> leadingNumber(std::string_view &text) {
    // from_chars fails when there is no leading digit or the number overflows 32 bits, and text is
    // advanced only on success. For example, "6.3" gives 6 and leaves ".3".
    uint32_t number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc()) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return number;
}

} // namespace

OsVersion osVersion() {
    OsVersion version;
    UniqueRegKey key;
    if (key.open(HKEY_LOCAL_MACHINE, kCurrentVersionKey) != ERROR_SUCCESS) {
        return version;
    }
    // Windows 10 and later keep "CurrentVersion" at "6.3" for old programs and give the real
    // numbers in these two values.
    const auto major = dwordValue(key.get(), "CurrentMajorVersionNumber");
    const auto minor = dwordValue(key.get(), "CurrentMinorVersionNumber");
    // Both numbers are needed; one without the other falls back to the text, so a major is never
    // paired with the default minor.
    if (major && minor) {
        version.major = *major;
        version.minor = *minor;
    } else if (const auto text = textValue(key.get(), "CurrentVersion")) {
        std::string_view rest = *text;
        const auto textMajor = leadingNumber(rest);
        std::optional<uint32_t> textMinor;
        // For "6.3": the major is 6, the rest is ".3", the dot is dropped and the minor is 3. "6"
        // alone or "6.x" sets neither number, which keeps 10.0.
        if (textMajor && !rest.empty() && rest.front() == '.') {
            rest.remove_prefix(1);
            textMinor = leadingNumber(rest);
        }
        if (textMajor && textMinor) {
            version.major = *textMajor;
            version.minor = *textMinor;
        }
    }
    // "Service Pack 1"; absent or empty without one.
    if (const auto servicePack = textValue(key.get(), "CSDVersion")) {
        // digits is the last non-digit: for "Service Pack 1" it is the space, so number is "1".
        // Text made only of digits is taken whole. Text ending in a non-digit leaves number empty,
        // so from_chars fails and the service pack stays 0.
        const auto digits = servicePack->find_last_not_of("0123456789");
        std::string_view number =
            std::string_view(*servicePack).substr(digits == std::string::npos ? 0 : digits + 1);
        if (const auto value = leadingNumber(number)) {
            version.servicePackMajor = *value;
        }
    }
    return version;
}

// Compares the three numbers as a tuple, the major first; the registry is read again on every
// call.
bool verifyVersionAtLeast(uint32_t major, uint32_t minor, uint32_t servicePackMajor) {
    const OsVersion version = osVersion();
    return std::tie(version.major, version.minor, version.servicePackMajor) >=
           std::tie(major, minor, servicePackMajor);
}

} // namespace stelo::win32
