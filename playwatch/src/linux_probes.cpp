/*
 * Serves the monitor's probes on this host: process ids come from a ProcessList read from the
 * sysroot's /proc at most once between beginTick calls, and registry DWORDs come through the win32
 * registry helpers.
 */
#include "linux_probes.h"

#include "win32/registry.h"
#include "win32/sysroot.h"

#include <cstring>

namespace playwatch {

void LinuxProbes::beginTick() {
    m_processes.reset();
    // Forces a fresh read on the next lookup; a failed read stays missing until then.
    m_scanned = false;
}

std::optional<int32_t> LinuxProbes::findProcessId(std::u16string_view exeName) {
    if (exeName.empty()) {
        // An empty name answers 0 without reading /proc.
        return 0;
    }
    if (!m_scanned) {
        m_processes = ProcessList::read(stelo::win32::sysrootPath("/proc"));
        m_scanned = true;
    }
    if (!m_processes) {
        // An unreadable /proc is reported as no observation rather than as pid 0.
        return std::nullopt;
    }
    return m_processes->findProcessId(exeName);
}

RegistryDword LinuxProbes::readCurrentUserDword(std::string_view key, std::string_view valueName) {
    namespace win32 = stelo::win32;
    RegistryDword result;
    win32::UniqueRegKey handle;
    result.openStatus = handle.open(win32::HKEY_CURRENT_USER, key);
    if (result.openStatus != win32::ERROR_SUCCESS) {
        return result;
    }
    win32::RegValue value;
    result.queryStatus = win32::regQueryValue(handle.get(), valueName, &value);
    if (result.queryStatus != win32::ERROR_SUCCESS) {
        return result;
    }
    // A 4-byte buffer, as the caller on Windows gives: longer data does not fit, shorter data
    // fills the low bytes.
    if (value.data.size() > sizeof(result.value)) {
        // Eight bytes of data, for example, are refused with ERROR_MORE_DATA, and the value is
        // left unread.
        result.queryStatus = win32::ERROR_MORE_DATA;
        return result;
    }
    if (!value.data.empty()) {
        std::memcpy(&result.value, value.data.data(), value.data.size());
    }
    return result;
}

} // namespace playwatch
