#pragma once

// The machine as the monitor sees it here: processes from the sysroot's /proc, registry values
// from the prefix's user.reg (re-parsed only when the file changed, so a poll every second is
// cheap).

#include "process_list.h"
#include "system_probes.h"

#include <optional>

namespace playwatch {

class LinuxProbes final : public SystemProbes {
public:
    void beginTick() override;
    std::optional<int32_t> findProcessId(std::u16string_view exeName) override;
    RegistryDword readCurrentUserDword(std::string_view key, std::string_view valueName) override;

private:
    // One read of /proc serves every game of a tick.
    std::optional<ProcessList> m_processes;
    bool m_scanned = false;
};

} // namespace playwatch
