#include "win32/paths.h"

#include "win32/prefix.h"
#include "win32/unicode.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace stelo::win32 {
namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

struct Components {
    std::vector<std::string> parts;
    // Whether a ".." stood where no component was left to take back.
    bool climbed = false;
};

// The components of a path, with "." dropped and ".." taking back the previous component.
Components normalisedComponents(std::string_view path) {
    Components result;
    std::string current;
    const auto flush = [&] {
        if (current == "..") {
            if (result.parts.empty()) {
                result.climbed = true;
            } else {
                result.parts.pop_back();
            }
        } else if (!current.empty() && current != ".") {
            result.parts.push_back(current);
        }
        current.clear();
    };
    for (char c : path) {
        if (isSeparator(c)) {
            flush();
        } else {
            current.push_back(c);
        }
    }
    flush();
    return result;
}

// The entry of dir named component; when none is named exactly so, the one whose name equals it
// ignoring case (the first in byte order if several do), else component itself.
std::string matchComponent(const fs::path &dir, const std::string &component) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(dir / component, ec))) {
        return component;
    }
    std::vector<std::string> candidates;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (equalsIgnoreCase(std::string_view(name), std::string_view(component))) {
            candidates.push_back(std::move(name));
        }
    }
    if (candidates.empty()) {
        return component;
    }
    return *std::min_element(candidates.begin(), candidates.end());
}

// As on Windows, ".." at the root stays at the root, so a path from outside data never leads
// out of its drive.
std::string onDrive(const fs::path &prefix, char letter, std::string_view rest) {
    const auto root = driveRootIn(prefix, letter);
    if (!root) {
        return {};
    }
    fs::path result = *root;
    for (const std::string &component : normalisedComponents(rest).parts) {
        result /= matchComponent(result, component);
    }
    return result.string();
}

// A relative path has no folder to match case against and no root to stop "..", so one that
// climbs above its start is refused rather than clamped.
std::string relative(std::string_view path) {
    const Components components = normalisedComponents(path);
    if (components.climbed) {
        return {};
    }
    fs::path result;
    for (const std::string &part : components.parts) {
        result /= part;
    }
    return result.string();
}

// Whether path, with links and ".." resolved, lies in folder.
bool isInside(const fs::path &path, const fs::path &folder) {
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) {
        return false;
    }
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec) {
        return false;
    }
    return std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end()).first == base.end();
}

// A folder's path as the index keys it: lexically normal, without a trailing separator.
std::string folderKey(std::string_view path) {
    fs::path normal = fs::path(path).lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal.string();
}

// Appends a component to a path as the "/" of std::filesystem joins them. A name listed on disk or
// a plain component is never "." or "..", so a child's key built so is as normal as its parent's.
void appendComponent(std::string &path, const std::string &name) {
    if (!path.empty() && path.back() != '/') {
        path.push_back('/');
    }
    path += name;
}

std::string childKey(std::string parentKey, const std::string &name) {
    appendComponent(parentKey, name);
    return parentKey;
}

// Whether Windows takes name for a device: CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9, in
// any case, also followed by spaces or an extension.
bool isDeviceName(std::string_view name) {
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') {
        stem.remove_suffix(1);
    }
    const auto is = [](std::string_view text, std::string_view device) {
        return text.size() == device.size() &&
               std::equal(text.begin(), text.end(), device.begin(),
                          [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    };
    if (is(stem, "CON") || is(stem, "PRN") || is(stem, "AUX") || is(stem, "NUL")) {
        return true;
    }
    const bool numbered = stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9';
    return numbered && (is(stem.substr(0, 3), "COM") || is(stem.substr(0, 3), "LPT"));
}

} // namespace

std::string toHostPath(std::string_view windowsPath) {
    return toHostPathIn(prefixRoot(), windowsPath);
}

std::string toHostPathIn(const fs::path &prefix, std::string_view windowsPath) {
    const bool hasDrive = windowsPath.size() >= 2 && windowsPath[1] == ':' &&
                          std::isalpha(static_cast<unsigned char>(windowsPath[0]));
    if (hasDrive) {
        return onDrive(prefix, windowsPath[0], windowsPath.substr(2));
    }
    if (windowsPath.size() >= 2 && isSeparator(windowsPath[0]) && isSeparator(windowsPath[1])) {
        return {};
    }
    if (!windowsPath.empty() && isSeparator(windowsPath[0])) {
        return onDrive(prefix, 'C', windowsPath);
    }
    return relative(windowsPath);
}

std::string matchBelow(std::string_view hostFolder, std::string_view relative) {
    fs::path result{std::string(hostFolder)};
    for (const std::string &component : normalisedComponents(relative).parts) {
        result /= matchComponent(result, component);
    }
    return result.string();
}

// One name looked up once: each folder on the way is scanned, without keeping an index of it, and
// the scan stops at the first component that nothing matches.
std::vector<std::string> matchAllBelow(std::string_view hostFolder, std::string_view relative) {
    std::vector<fs::path> found{fs::path(std::string(hostFolder))};
    for (const std::string &component : normalisedComponents(relative).parts) {
        const std::u16string wanted = utf8ToUtf16(component);
        std::vector<fs::path> next;
        for (const fs::path &dir : found) {
            std::error_code ec;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                if (equalsIgnoreCase(utf8ToUtf16(it->path().filename().native()), wanted)) {
                    next.push_back(it->path());
                }
            }
        }
        if (next.empty()) {
            return {};
        }
        found = std::move(next);
    }
    std::vector<std::string> paths;
    for (const fs::path &path : found) {
        paths.push_back(path.string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool isWindowsFileName(std::string_view name) {
    if (name.empty() || name.back() == '.' || name.back() == ' ') {
        return false;
    }
    const bool badCharacter = std::any_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 ||
               std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
    });
    return !badCharacter && !isDeviceName(name);
}

FolderEntries::FolderEntries(std::string_view hostDir)
    : m_dir(hostDir) {
    std::error_code ec;
    for (fs::directory_iterator it(m_dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        insert(it->path().filename().string(), {it->is_directory(typeError), it->is_regular_file(typeError)});
    }
}

void FolderEntries::insert(std::string name, Kind kind) {
    kind.order = m_nextOrder++;
    if (const auto [entry, inserted] = m_kinds.emplace(name, kind); !inserted) {
        entry->second = kind;
        return;
    }
    m_byFoldedName[foldCase(utf8ToUtf16(name))].insert(std::move(name));
}

void FolderEntries::added(const std::string &name) {
    std::error_code ec;
    const fs::file_status status = fs::status(fs::path(m_dir) / name, ec);
    insert(name, {fs::is_directory(status), fs::is_regular_file(status)});
}

std::vector<std::string> FolderEntries::fileNames() const {
    std::vector<std::pair<std::size_t, std::string>> files;
    for (const auto &[name, kind] : m_kinds) {
        if (kind.isFile) {
            files.emplace_back(kind.order, name);
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> names;
    for (auto &file : files) {
        names.push_back(std::move(file.second));
    }
    return names;
}

std::vector<std::string> FolderEntries::matching(std::string_view name) const {
    const auto folded = m_byFoldedName.find(foldCase(utf8ToUtf16(name)));
    return folded == m_byFoldedName.end()
               ? std::vector<std::string>()
               : std::vector<std::string>(folded->second.begin(), folded->second.end());
}

FolderEntries::Named FolderEntries::lookup(std::string_view name) const {
    if (const auto exact = m_kinds.find(std::string(name)); exact != m_kinds.end()) {
        return {exact->first, exact->second.isFolder};
    }
    const auto folded = m_byFoldedName.find(foldCase(utf8ToUtf16(name)));
    if (folded == m_byFoldedName.end()) {
        return {std::string(name), false};
    }
    const std::string &first = *folded->second.begin();
    return {first, m_kinds.at(first).isFolder};
}

FolderEntries::Entry FolderEntries::child(std::string_view name) const {
    const Named entry = lookup(name);
    return {(fs::path(m_dir) / entry.name).string(), entry.isFolder};
}

FolderIndex::FolderIndex(std::string_view hostFolder)
    : m_root(hostFolder) {}

FolderEntries &FolderIndex::entriesOf(const std::string &key, const std::string &dir) {
    auto listed = m_folders.find(key);
    if (listed == m_folders.end()) {
        listed = m_folders.emplace(key, FolderEntries(dir)).first;
    }
    return listed->second;
}

std::string FolderIndex::match(std::string_view relative) {
    std::string result = m_root;
    std::string key = folderKey(m_root);
    // Nothing lies below an entry that is no folder: the rest of the name stays as written.
    bool inFolder = true;
    for (const std::string &component : normalisedComponents(relative).parts) {
        const FolderEntries::Named entry =
            inFolder ? entriesOf(key, result).lookup(component) : FolderEntries::Named{component};
        appendComponent(result, entry.name);
        inFolder = entry.isFolder;
        if (inFolder) {
            appendComponent(key, entry.name);
        }
    }
    return result;
}

std::vector<std::string> FolderIndex::matchAll(std::string_view relative) {
    // Each folder found with its key, so that no path is normalised again at each level.
    std::vector<std::pair<std::string, std::string>> found{{folderKey(m_root), m_root}};
    for (const std::string &component : normalisedComponents(relative).parts) {
        std::vector<std::pair<std::string, std::string>> next;
        for (const auto &[key, dir] : found) {
            for (const std::string &name : entriesOf(key, dir).matching(component)) {
                next.emplace_back(childKey(key, name), (fs::path(dir) / name).string());
            }
        }
        found = std::move(next);
    }
    std::vector<std::string> paths;
    for (auto &each : found) {
        paths.push_back(std::move(each.second));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

void FolderIndex::added(const std::string &hostPath) {
    const fs::path path(folderKey(hostPath));
    if (const auto parent = m_folders.find(path.parent_path().string()); parent != m_folders.end()) {
        parent->second.added(path.filename().string());
    }
}

std::string toHostPathKeepingPrefix(std::string_view path) {
    if (!path.empty() && path[0] == '/' && isInside(fs::path(path), prefixRoot())) {
        return std::string(path);
    }
    return toHostPath(path);
}

} // namespace stelo::win32
