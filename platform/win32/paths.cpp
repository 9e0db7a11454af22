#include "win32/paths.h"

#include "win32/prefix.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace stelo::win32 {
namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<std::string> splitComponents(std::string_view path)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!current.empty()) {
                parts.push_back(std::move(current));
                current.clear();
            }
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) {
        parts.push_back(std::move(current));
    }
    return parts;
}

// The existing entry of dir whose name equals component ignoring case, else component itself.
std::string matchComponent(const fs::path &dir, const std::string &component)
{
    std::error_code ec;
    if (component == "." || component == ".." || fs::exists(dir / component, ec)) {
        return component;
    }
    std::vector<std::string> candidates;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (equalsIgnoreCase(name, component)) {
            candidates.push_back(std::move(name));
        }
    }
    if (candidates.empty()) {
        return component;
    }
    std::sort(candidates.begin(), candidates.end());
    return candidates.front();
}

} // namespace

std::string toHostPath(std::string_view windowsPath)
{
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
    for (const std::string &component : splitComponents(windowsPath.substr(2))) {
        result /= matchComponent(result, component);
    }
    return result.string();
}

} // namespace stelo::win32
