#pragma once

// Whether running processes work in a folder, as Windows knows from the handles a process holds
// on its image, its current folder and its open files. Here the processes come from /proc below
// the sysroot (see ProcessTable): a process uses a folder when its executable, its argv[0] (a
// Windows path under Wine, taken through the drives of the prefix it runs in), its working
// folder or, where they can be read, one of the files it holds open lies inside the folder,
// whatever its prefix.

#include "win32/process_table.h"

#include <filesystem>
#include <vector>

namespace stelo::win32 {

enum class FolderUse {
    unused,
    inUse,
    // The processes could not all be read: a folder no readable process uses may still be used.
    unknown,
};

// The use of each folder (absolute host paths), in their order, by the processes of the table.
// Every folder no process is seen using is unknown when the table is not complete. A process of
// this user that hides its argv[0], executable or working folder makes a folder unknown unless it
// is known to have started before the folder was made. Processes of other users are judged by
// what they show.
std::vector<FolderUse> foldersInUse(const ProcessTable &processes,
                                    const std::vector<std::filesystem::path> &folders);

// The same from a pass of its own over the processes.
std::vector<FolderUse> foldersInUse(const std::vector<std::filesystem::path> &folders);

} // namespace stelo::win32
