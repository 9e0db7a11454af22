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

// The components of a path after its drive, with "." dropped and ".." taking back the previous
// component. As on Windows, ".." at the root stays at the root, so a path from outside data
// never leads out of its drive.
std::vector<std::string> normalisedComponents(std::string_view path) {
    std::vector<std::string> parts;
    std::string current;
    const auto flush = [&] {
        if (current == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!current.empty() && current != ".") {
            parts.push_back(current);
        }
        current.clear();
    };
    for (char c : path) {
        if (c == '\\' || c == '/') {
            flush();
        } else {
            current.push_back(c);
        }
    }
    flush();
    return parts;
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

} // namespace

std::string toHostPath(std::string_view windowsPath) {
    const bool hasDrive = windowsPath.size() >= 2 && windowsPath[1] == ':' &&
                          std::isalpha(static_cast<unsigned char>(windowsPath[0]));
    if (!hasDrive) {
        std::string normalised(windowsPath);
        std::replace(normalised.begin(), normalised.end(), '\\', '/');
        return normalised;
    }
    const auto root = driveRoot(windowsPath[0]);
    if (!root) {
        return {};
    }
    fs::path result = *root;
    for (const std::string &component : normalisedComponents(windowsPath.substr(2))) {
        result /= matchComponent(result, component);
    }
    return result.string();
}

} // namespace stelo::win32
