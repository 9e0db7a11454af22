#include "engine/report_error.h"

#include <cstdio>
#include <exception>

namespace stelo::engine {

void reportError(const std::string &message) {
    std::fprintf(stderr, "engine: %s\n", message.c_str());
}

void reportCurrentException(const char *what, const std::string &subject) noexcept {
    try {
        throw;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "engine: %s%s failed: %s\n", what, subject.c_str(), error.what());
    } catch (...) {
        std::fprintf(stderr, "engine: %s%s failed\n", what, subject.c_str());
    }
}

} // namespace stelo::engine
