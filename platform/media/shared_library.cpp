#include "media/shared_library.h"

#include <dlfcn.h>

namespace stelo::media {

SharedLibrary::SharedLibrary(std::string name)
    : m_name(std::move(name)) {}

bool SharedLibrary::open() {
    dlerror();
    m_handle = dlopen(m_name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char *reason = dlerror();
        m_error = reason != nullptr ? reason : m_name + ": cannot be loaded";
        return false;
    }
    return true;
}

void *SharedLibrary::find(const char *symbol) {
    void *address = m_handle != nullptr ? dlsym(m_handle, symbol) : nullptr;
    if (address == nullptr) {
        m_error = m_name + " has no function " + symbol;
    }
    return address;
}

} // namespace stelo::media
