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

std::vector<std::string> matchAllBelow(std::string_view hostFolder, std::string_view relative) {
    std::vector<fs::path> found{fs::path(std::string(hostFolder))};
    for (const std::string &component : normalisedComponents(relative).parts) {
        std::vector<fs::path> next;
        for (const fs::path &dir : found) {
            std::error_code ec;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                if (equalsIgnoreCase(std::string_view(it->path().filename().string()),
                                     std::string_view(component))) {
                    next.push_back(it->path());
                }
            }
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

FolderEntries::FolderEntries(std::string_view hostDir)
    : m_dir(hostDir) {
    std::error_code ec;
    for (fs::directory_iterator it(m_dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        std::string name = it->path().filename().string();
        const Kind kind{it->is_directory(typeError), it->is_regular_file(typeError)};
        m_kinds.emplace(name, kind);
        m_names.push_back(std::move(name));
    }
}

std::vector<std::string> FolderEntries::fileNames() const {
    std::vector<std::string> names;
    for (const std::string &name : m_names) {
        if (m_kinds.at(name).isFile) {
            names.push_back(name);
        }
    }
    return names;
}

FolderEntries::Entry FolderEntries::child(std::string_view name) const {
    const fs::path dir(m_dir);
    if (const auto exact = m_kinds.find(std::string(name)); exact != m_kinds.end()) {
        return {(dir / exact->first).string(), exact->second.isFolder};
    }
    const std::string *match = nullptr;
    for (const std::string &candidate : m_names) {
        if (equalsIgnoreCase(std::string_view(candidate), name) && (match == nullptr || candidate < *match)) {
            match = &candidate;
        }
    }
    if (match == nullptr) {
        return {(dir / name).string(), false};
    }
    return {(dir / *match).string(), m_kinds.at(*match).isFolder};
}

std::string toHostPathKeepingPrefix(std::string_view path) {
    if (!path.empty() && path[0] == '/' && isInside(fs::path(path), prefixRoot())) {
        return std::string(path);
    }
    return toHostPath(path);
}

} // namespace stelo::win32
