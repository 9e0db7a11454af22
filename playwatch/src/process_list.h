#pragma once

// The running processes as Windows' process snapshot lists them: an id and an executable file
// name. On Linux the name is the last component of argv[0] (split at "/" and "\", so a Windows
// program under Wine shows its .exe name at full length), else of the exe link, else comm, which
// the kernel cuts to 15 characters.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace playwatch {

struct ProcessEntry {
    int32_t pid = 0;
    std::u16string foldedName; // case-folded, for comparisons without regard to case
};

class ProcessList {
public:
    // Reads the process folders of a /proc tree; nothing when the tree itself cannot be read.
    // A process that ends while it is read is left out.
    static std::optional<ProcessList> read(const std::filesystem::path &procDir);

    // The first process, by id, whose name equals exeName without regard to case; 0 when none.
    int32_t findProcessId(std::u16string_view exeName) const;

    const std::vector<ProcessEntry> &entries() const { return m_entries; }

private:
    std::vector<ProcessEntry> m_entries;
};

// The last component of a path written with "/" or "\" separators.
std::string_view baseName(std::string_view path);

} // namespace playwatch
