#include "win32/sysroot.h"

#include "win32/environment.h"
#include "win32/regular_file.h"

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
    return readFileHead(sysrootPath(absolutePath), maxBytes);
}

} // namespace stelo::win32
