#pragma once

// The engine has no logger of its own (plugins and the application each bring theirs), so the rare
// fault it cannot hand back to a caller goes to the standard error stream.

#include <string>

namespace stelo::engine {

void reportError(const std::string &message);

// For the current exception, inside a catch block: "<what><subject> failed: <its message>". Never
// throws, so it may close a function that must not let anything unwind (a C entry point).
void reportCurrentException(const char *what, const std::string &subject = {}) noexcept;

} // namespace stelo::engine
