#pragma once

// The parsed hive files of the prefix, kept while they are unchanged on disk. Each access
// compares the file's identity, size and times with the last read (one stat call) and parses
// it again only when they differ: the game monitor polls a value every second.

#include "win32/registry_tree.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace stelo::win32 {

enum class Hive { LocalMachine, CurrentUser };

// <prefix>/system.reg for HKEY_LOCAL_MACHINE, <prefix>/user.reg for HKEY_CURRENT_USER.
std::filesystem::path hiveFile(Hive hive);

// Whether the prefix holds a hive file, as every prefix Wine has set up does. A mistyped
// WINEPREFIX names a folder without one, whatever the application has made in it since.
bool prefixHasRegistry();

// The current tree of the hive; an empty tree when its file is missing or unreadable.
std::shared_ptr<const RegistryTree> hiveTree(Hive hive);

// How many times a hive file has been parsed in this process, so that tests and benchmarks can
// show that an unchanged file is not read again.
std::uint64_t hiveParseCount();

} // namespace stelo::win32
