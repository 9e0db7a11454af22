#pragma once

// Turning a Windows path read from outside data (registry values, launcher files, downloaded
// JSON) into a host path inside the prefix. This is the one place where that happens.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace stelo::win32 {

// "C:\\Program Files (x86)\\Steam", "c:/games/x" or a path with doubled backslashes becomes
// a host path: the drive letter goes through the prefix, "\" becomes "/", and each component
// that does not exist as written is matched case-insensitively against its folder. "." and ".."
// are resolved as Windows does, never above the drive's root. A rooted path without a drive
// ("\\x\\y") is on drive C:, the current drive of every program here. A relative path is
// normalised and gives "" when ".." climbs above its start. A network (UNC) path and an unknown
// drive give "".
std::string toHostPath(std::string_view windowsPath);
// The same through the drives of another prefix, as a program running there sees its paths.
std::string toHostPathIn(const std::filesystem::path &prefix, std::string_view windowsPath);

// hostFolder followed by the components of relative ("/" or "\\" separated, "." and ".." already
// resolved away), each matched against what is on disk as toHostPath matches a component, so a
// Windows name finds the entry Windows would open. Components that do not exist stay as written.
std::string matchBelow(std::string_view hostFolder, std::string_view relative);

// Every existing path below hostFolder that relative names when case is ignored at each
// component: a case-sensitive disk may hold "dxgi.dll" and "DXGI.dll", which Windows would take
// for one name. Sorted; empty when nothing matches.
std::vector<std::string> matchAllBelow(std::string_view hostFolder, std::string_view relative);

// Whether a Windows folder could hold a file or folder under name (one component, UTF-8): no
// control character (NUL included) or any of <>:"/\|?*, no dot or space at its end (Windows
// drops them, so the name would turn into another), and no device name (CON, NUL, COM1, ...
// also with an extension), which Windows opens as the device.
bool isWindowsFileName(std::string_view name);

// The entries of a host folder, listed once, so that many names are matched in it without a
// system call each (a library's install folders, the files a job writes).
class FolderEntries {
public:
    struct Entry {
        std::string path;
        // The entry exists and is a folder, links followed.
        bool isFolder = false;
    };
    struct Named {
        // The entry's name on disk, or the one asked for when none matches.
        std::string name;
        bool isFolder = false;
    };

    explicit FolderEntries(std::string_view hostDir);

    // The entry name (one component: no separator, neither "." nor "..") matched as toHostPath
    // matches each component. For a folder that toHostPath gave, its path is what converting the
    // folder's Windows path with name appended gives, without matching the folder's own
    // components again.
    Entry child(std::string_view name) const;
    // The same, by the entry's name alone.
    Named lookup(std::string_view name) const;
    // The names of the entries that equal name when case is ignored, in byte order.
    std::vector<std::string> matching(std::string_view name) const;
    // The names of the entries that are regular files (links followed), in listing order, those
    // added after it last.
    std::vector<std::string> fileNames() const;

    // Keeps the listing as an entry is made in the folder; its kind is read from disk.
    void added(const std::string &name);

private:
    struct Kind {
        bool isFolder = false;
        bool isFile = false;
        // Where the entry came in the listing, or after it.
        std::size_t order = 0;
    };

    void insert(std::string name, Kind kind);

    std::string m_dir;
    std::size_t m_nextOrder = 0;
    // Ordered maps: the names come from a folder anyone may fill, and no crafted set of names
    // makes a lookup cost more than its logarithm.
    std::map<std::string, Kind> m_kinds;
    std::map<std::u16string, std::set<std::string>> m_byFoldedName;
};

// Many relative Windows names matched below one host folder, each as matchBelow and
// matchAllBelow match it, with every folder listed once at its first use: a job over thousands of
// names in one folder costs what its names cost, not their square. The job tells it what it
// creates there; what others change meanwhile is not seen.
class FolderIndex {
public:
    explicit FolderIndex(std::string_view hostFolder);

    std::string match(std::string_view relative);
    std::vector<std::string> matchAll(std::string_view relative);

    // An entry created at a host path below the folder.
    void added(const std::string &hostPath);

private:
    // The entries of dir, whose path as the index keys it is key.
    FolderEntries &entriesOf(const std::string &key, const std::string &dir);

    std::string m_root;
    std::map<std::string, FolderEntries> m_folders;
};

// For a path the application holds, which is either a host path it made itself (its own data
// folder is in the prefix) or a Windows path: an absolute host path that stays inside the prefix
// is kept as it is, anything else goes through toHostPath.
std::string toHostPathKeepingPrefix(std::string_view path);

} // namespace stelo::win32
