#pragma once

// What a process and the processes below it hold: a program run under a memory limit must not
// escape the limit by handing its work to a process it starts.

#include <sys/types.h>

#include <cstdint>

namespace stelo::win32 {

// The resident bytes of the process and of every process below it: its children and theirs, as
// the /proc children lists of their threads show them now. 0 for a process that has ended. A
// process whose parent ended goes to its reaper and is below the reaper from then on: a program
// that must keep such orphans below itself makes itself their reaper (PR_SET_CHILD_SUBREAPER).
std::uint64_t treeResidentBytes(pid_t root);

// The resident bytes of the process alone, one read where the tree takes one for each thread of each
// process in it; 0 for a process that has ended.
std::uint64_t residentBytes(pid_t pid);

} // namespace stelo::win32
