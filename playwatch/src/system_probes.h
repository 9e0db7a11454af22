#pragma once

// What the monitor asks the machine each tick: which process runs under a name, and a DWORD of
// the current user's registry. Tests replace it with scripted answers.

#include <cstdint>
#include <optional>
#include <string_view>

namespace playwatch {

struct RegistryDword {
    long openStatus = 0;  // of opening the key; the value is not read when this is not 0
    long queryStatus = 0; // of reading the value
    uint32_t value = 0;
};

class SystemProbes {
public:
    virtual ~SystemProbes() = default;

    // Called at the start of every tick; the process list may be kept until the next one.
    virtual void beginTick() {}
    // The id of the first process whose executable name equals exeName without regard to case,
    // 0 when none does, nothing when the process list could not be read.
    virtual std::optional<int32_t> findProcessId(std::u16string_view exeName) = 0;
    // A value under HKEY_CURRENT_USER, read as Windows reads a 4-byte value.
    virtual RegistryDword readCurrentUserDword(std::string_view key, std::string_view valueName) = 0;
};

} // namespace playwatch
