#pragma once

// The logging plugin as the host runner sees it: the built library, loaded through the C interface
// into a host without Qt, in a throw-away prefix with a known user, with the standard output caught.

#include "engine/messenger.h"
#include "engine/plugin_host.h"
#include "engine/task_runner.h"
#include "win32/environment.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace logbridge::test {

inline constexpr const char *kPlugin = STELO_LOGBRIDGE_PLUGIN;

// Collects what is written to the standard output, C stdio and iostreams alike.
class StdoutCapture {
public:
    StdoutCapture() {
        std::cout.flush();
        std::fflush(stdout);
        m_file = std::tmpfile();
        m_saved = dup(STDOUT_FILENO);
        dup2(fileno(m_file), STDOUT_FILENO);
    }
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;
    ~StdoutCapture() { finish(); }

    std::string finish() {
        if (m_file == nullptr) {
            return m_text;
        }
        std::cout.flush();
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        std::rewind(m_file);
        for (int c = std::fgetc(m_file); c != EOF; c = std::fgetc(m_file)) {
            m_text.push_back(static_cast<char>(c));
        }
        std::fclose(m_file);
        m_file = nullptr;
        return m_text;
    }

private:
    std::FILE *m_file = nullptr;
    int m_saved = -1;
    std::string m_text;
};

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnv {
public:
    ~ScopedEnv() {
        for (const auto &[name, value] : m_saved) {
            stelo::win32::setEnvValue(name.c_str(), value);
        }
    }

    void set(const std::string &name, const std::optional<std::string> &value) {
        if (!m_saved.contains(name)) {
            m_saved[name] = stelo::win32::envValue(name.c_str());
        }
        stelo::win32::setEnvValue(name.c_str(), value);
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

// A prefix whose user is "tester" and who has no USERPROFILE.
struct TempPrefix {
    std::filesystem::path root;
    ScopedEnv env;

    TempPrefix() {
        char folder[] = "/tmp/logbridge-prefix-XXXXXX";
        root = mkdtemp(folder);
        env.set("WINEPREFIX", root.string());
        env.set("USER", "tester");
        env.set("USERPROFILE", std::nullopt);
    }
    ~TempPrefix() { std::filesystem::remove_all(root); }

    std::filesystem::path documents() const { return root / "drive_c/users/tester/Documents"; }
    std::filesystem::path logFile() const { return documents() / "Torrin/log/logs/torrin.log"; }
};

inline std::string readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void *pluginLibrary() {
    static void *library = dlopen(kPlugin, RTLD_NOW | RTLD_LOCAL);
    return library;
}

using QuillWriteFunction = void (*)(int32_t, const char *, const char *, int32_t, const char *);
using EasyloggingWriteFunction = void (*)(int32_t, const char *);

inline QuillWriteFunction quillWrite() {
    return reinterpret_cast<QuillWriteFunction>(dlsym(pluginLibrary(), "QuillWrite"));
}

inline EasyloggingWriteFunction easyloggingWrite() {
    return reinterpret_cast<EasyloggingWriteFunction>(dlsym(pluginLibrary(), "easylogging_write"));
}

// The file is flushed after every hundred records of a level; these push out what came before.
inline void flushWithInfoRecords() {
    for (int i = 0; i < 100; ++i) {
        quillWrite()(2, "flush", "fixture", i, "filler");
    }
}

// The plugin registered by a host, as at start-up; what registration printed is kept.
struct RegisteredPlugin {
    std::shared_ptr<stelo::engine::LoopTaskRunner> runner = std::make_shared<stelo::engine::LoopTaskRunner>();
    std::shared_ptr<stelo::engine::Messenger> messenger = stelo::engine::Messenger::create(runner);
    stelo::engine::PluginHost host{messenger};
    stelo::engine::PluginLoad load{};
    std::string printed;

    RegisteredPlugin() {
        StdoutCapture capture;
        load = host.loadPlugin(kPlugin, "LogbridgePluginCApiRegisterWithRegistrar");
        printed = capture.finish();
    }
};

} // namespace logbridge::test
