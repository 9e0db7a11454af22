#include "engine/report_error.h"

#include <cstdio>

namespace stelo::engine {

void reportError(const std::string &message) {
    std::fprintf(stderr, "engine: %s\n", message.c_str());
}

} // namespace stelo::engine
