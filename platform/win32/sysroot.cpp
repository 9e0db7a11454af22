#include "win32/sysroot.h"

#include "win32/prefix.h"

#include <fstream>

namespace fs = std::filesystem;

namespace stelo::win32 {
namespace {

// sysfs attributes are at most one page.
constexpr std::size_t kMaxAttributeBytes = 4096;

} // namespace

fs::path sysrootPath() {
    if (auto root = envValue("STELO_SYSROOT"); root && !root->empty()) {
        return fs::path(*root);
    }
    return fs::path("/");
}

fs::path underSysroot(const fs::path &sysroot, std::string_view absolutePath) {
    return sysroot / fs::path(absolutePath).relative_path();
}

std::optional<std::string> readFileHead(const fs::path &file, std::size_t maxBytes) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string content(maxBytes, '\0');
    in.read(content.data(), static_cast<std::streamsize>(maxBytes));
    if (in.bad()) {
        return std::nullopt;
    }
    content.resize(static_cast<std::size_t>(in.gcount()));
    return content;
}

std::optional<std::string> readSysfsAttribute(const fs::path &file) {
    auto text = readFileHead(file, kMaxAttributeBytes);
    if (text && !text->empty() && text->back() == '\n') {
        text->pop_back();
    }
    return text;
}

} // namespace stelo::win32
