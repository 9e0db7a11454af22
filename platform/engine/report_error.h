#pragma once

// The engine has no logger of its own (plugins and the application each bring theirs), so the rare
// fault it cannot hand back to a caller goes to the standard error stream.

#include <string>

namespace stelo::engine {

void reportError(const std::string &message);

} // namespace stelo::engine
