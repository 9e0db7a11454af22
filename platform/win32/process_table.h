#pragma once

// The running processes as one pass over /proc below the sysroot shows them. A check that asks
// about many folders or programs (every record of a start-up clean-up) reads the processes once:
// with a thousand processes holding fifty files each, a pass costs about as much as the rest of
// the check together. A process's environment is read only where its prefix may be needed: with
// a Windows program (a Windows path, or a name ending in ".exe"), else when a caller asks for it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace stelo::win32 {

struct ProcessEntry {
    // "/proc/<pid>", below the sysroot.
    std::string procPath;
    // argv[0]; empty when the command line could not be read.
    std::string program;
    // The arguments after it, as far as the first 4 KiB of the command line hold them.
    std::vector<std::string> arguments;
    // The host paths it works in, each absolute and without a trailing separator: its program
    // (argv[0], a Windows path taken through the drives of the prefix it runs in, this one's when
    // that cannot be read), its executable, its working folder and the files it holds open.
    std::vector<std::string> places;
    // A process of this user that hides its argv[0], executable or working folder (one made
    // non-dumpable hides the last two).
    bool hidden = false;
    // For a hidden one: the latest time, in seconds since the epoch, it may have started at.
    std::optional<double> startedBy;
    // The prefix it runs in, once read (see processPrefix).
    std::optional<std::filesystem::path> prefix;
    bool prefixRead = false;
};

// A host path in the form places are compared in: links resolved as far as the path exists,
// normal, absolute as given, without a trailing separator.
std::string comparablePath(const std::filesystem::path &path);

class ProcessTable {
public:
    // One pass over the processes.
    static ProcessTable read();

    // Whether /proc was listed to its end; when not, processes may be missing.
    bool complete() const { return m_complete; }
    const std::vector<ProcessEntry> &processes() const { return m_processes; }

    // The prefix the process runs in: as read with it, else read now; nothing when its
    // environment cannot be read or names none (a process that ended meanwhile among them).
    static std::optional<std::filesystem::path> prefixOf(const ProcessEntry &process);

private:
    std::vector<ProcessEntry> m_processes;
    bool m_complete = false;
};

} // namespace stelo::win32
