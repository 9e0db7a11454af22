#pragma once

// A throw-away folder for one platform test, used as the Wine prefix (WINEPREFIX) and sysroot
// (STELO_SYSROOT); the variables are put back and the folder removed when it goes.

#include "win32/environment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace stelo::win32::test {

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "stelo-win32-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        setEnv("WINEPREFIX", m_root.string());
        setEnv("STELO_SYSROOT", (m_root / "sysroot").string());
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    ~ScratchDir() {
        for (const auto &[name, value] : m_saved) {
            setEnvValue(name.c_str(), value);
        }
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    const std::filesystem::path &root() const { return m_root; }

    // Writes a file below the folder, creating its parents, and returns its path.
    std::filesystem::path write(const std::string &relative, const std::string &content) const {
        const auto path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        return path;
    }

    void setEnv(const std::string &name, const std::string &value) {
        remember(name);
        setEnvValue(name.c_str(), value);
    }

    void unsetEnv(const std::string &name) {
        remember(name);
        setEnvValue(name.c_str(), std::nullopt);
    }

private:
    void remember(const std::string &name) {
        if (m_saved.count(name) == 0) {
            m_saved[name] = envValue(name.c_str());
        }
    }

    std::filesystem::path m_root;
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace stelo::win32::test
