#include "win32/sysroot.h"

#include "win32/environment.h"

#include <fstream>

namespace stelo::win32 {

std::filesystem::path sysrootRoot() {
    const auto root = envValue("STELO_SYSROOT");
    return (root && !root->empty()) ? std::filesystem::path(*root) : std::filesystem::path("/");
}

std::filesystem::path sysrootPath(std::string_view absolutePath) {
    std::string_view relative = absolutePath;
    while (!relative.empty() && relative.front() == '/') {
        relative.remove_prefix(1);
    }
    return sysrootRoot() / relative;
}

std::optional<std::string> readSysrootFile(std::string_view absolutePath, std::size_t maxBytes) {
    std::ifstream in(sysrootPath(absolutePath), std::ios::binary);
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

} // namespace stelo::win32
