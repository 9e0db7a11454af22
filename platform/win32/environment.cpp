/*
 * Serializes every read and change of the process environment through one function-local mutex,
 * which C++ initializes once even when threads first call it together.
 */
#include "win32/environment.h"

#include <cstdlib>

namespace stelo::win32 {

std::unique_lock<std::mutex> lockEnvironment() {
    static std::mutex environmentMutex;
    return std::unique_lock(environmentMutex);
}

std::optional<std::string> envValue(const char *name) {
    const auto lock = lockEnvironment();
    const char *value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    // The value is copied while the lock is held, before a later change can free the text.
    return std::string(value);
}

void setEnvValue(const char *name, const std::optional<std::string> &value) {
    const auto lock = lockEnvironment();
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

} // namespace stelo::win32
