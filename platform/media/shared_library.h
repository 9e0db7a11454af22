#pragma once

// A native library opened by its soname when it is first needed rather than when the process
// starts: the video libraries bring a few hundred more with them, which would otherwise cost
// most of the start-up. The first caller (on any thread) opens it and resolves its functions into
// a table; every later caller gets the same table or the same error, and nothing is tried twice.
// The library stays open until the process ends: its own threads may still run in it.

#include <mutex>
#include <string>

// Resolves the export named like the table's member `name`.
#define STELO_RESOLVE_FUNCTION(library, functions, name) (library).resolve(#name, (functions).name)

namespace stelo::media {

class SharedLibrary {
public:
    explicit SharedLibrary(std::string name);
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    const std::string &name() const { return m_name; }
    // False with error() when the loader cannot open it.
    bool open();
    // Sets `function` to the library's export `symbol`; false with error() when it has none.
    template <typename Function> bool resolve(const char *symbol, Function &function) {
        function = reinterpret_cast<Function>(find(symbol));
        return function != nullptr;
    }
    const std::string &error() const { return m_error; }
    void setError(std::string error) { m_error = std::move(error); }

private:
    void *find(const char *symbol);

    std::string m_name;
    void *m_handle = nullptr;
    std::string m_error;
};

// `Functions` is a table of function pointers; `fill` resolves all of them (or reports why not)
// once the library is open.
template <typename Functions> class LazyLibrary {
public:
    using Fill = bool (*)(SharedLibrary &library, Functions &functions);

    LazyLibrary(std::string name, Fill fill)
        : m_library(std::move(name))
        , m_fill(fill) {}

    // The table, the library loaded by the first call; null when it cannot be, and error() says why.
    const Functions *functions() {
        std::call_once(m_once, [this] { m_loaded = m_library.open() && m_fill(m_library, m_functions); });
        return m_loaded ? &m_functions : nullptr;
    }
    // Meaningful after functions() has returned null.
    const std::string &error() const { return m_library.error(); }

private:
    SharedLibrary m_library;
    Fill m_fill;
    std::once_flag m_once;
    bool m_loaded = false;
    Functions m_functions{};
};

} // namespace stelo::media
