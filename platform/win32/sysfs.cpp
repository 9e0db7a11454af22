#include "win32/sysfs.h"

#include "win32/sysroot.h"

namespace stelo::win32 {
namespace {

// An attribute is at most one page.
constexpr std::size_t kMaxAttributeBytes = 4096;

} // namespace

std::optional<std::string> readSysfsAttribute(std::string_view absolutePath) {
    auto text = readSysrootFile(absolutePath, kMaxAttributeBytes);
    if (text && !text->empty() && text->back() == '\n') {
        text->pop_back();
    }
    return text;
}

std::vector<std::string> listSysfsFolder(std::string_view absolutePath) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(sysrootPath(absolutePath), ec), end; !ec && it != end;
         it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    return names;
}

} // namespace stelo::win32
