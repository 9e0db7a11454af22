#pragma once

// A path that another program controls (a launcher's list, a manifest, the prefix's registry)
// can name anything: a FIFO whose plain open waits for a writer for ever, a device that never
// ends, a file of gigabytes. Such files are opened without blocking, read only when they are
// regular files, and read whole only up to a limit, so that the time and memory a read costs are
// bounded by the limit.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace stelo::win32 {

struct RegularFileRead {
    enum class Outcome {
        Read,
        // The open or the status failed: error holds errno.
        CannotOpen,
        // A folder, FIFO, socket or device.
        NotRegular,
        // The file's size is over the limit; nothing was read.
        OverLimit,
        // The file held more than its size said (it grew, or it is a /proc file) and went over.
        Grew,
        // A read failed: error holds errno.
        ReadFailed,
    };

    Outcome outcome = Outcome::CannotOpen;
    // The whole content when outcome is Read.
    std::string bytes;
    int error = 0;
    // The status of the file that was opened (valid from NotRegular on).
    struct stat status {};

    bool ok() const { return outcome == Outcome::Read; }
    // Why the file was not read, for a log line.
    std::string reason(std::uint64_t maxBytes) const;
};

// Opens file for reading when it is a regular file, without blocking (a FIFO's plain open waits for
// a writer for ever): the descriptor, which the caller closes, with read.status filled; -1 with
// read.outcome CannotOpen (read.error holds errno) or NotRegular otherwise. Whoever hands the file
// on (to a library, a child process) hands this descriptor, never the path again.
int openRegularFile(const std::filesystem::path &file, RegularFileRead &read);

RegularFileRead readRegularFile(const std::filesystem::path &file, std::uint64_t maxBytes);

// The first maxBytes of a file we trust to end, whatever its kind (files under /proc and /sys
// report no size, so the cap is what bounds the read); nothing when it cannot be opened or read.
std::optional<std::string> readFileHead(const std::filesystem::path &file, std::uint64_t maxBytes);

} // namespace stelo::win32
