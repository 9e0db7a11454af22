#pragma once

// Starting a program through posix_spawn: its attributes and file actions, released with their
// owner, and the start, which hands the program only the descriptors the actions give it.

#include <spawn.h>
#include <sys/types.h>

namespace stelo::win32 {

// The started program gets default signal handling and no blocked signals, whatever the
// application set up for itself.
class SpawnAttributes {
public:
    SpawnAttributes();
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes &) = delete;
    SpawnAttributes &operator=(const SpawnAttributes &) = delete;

    // The program leads a process group of its own, numbered with its pid: what a terminal sends
    // to the application's group (Ctrl+C, a hang-up) does not reach it, and kill(-pid, ...) ends
    // it together with whatever it started.
    void ownGroup();

    posix_spawnattr_t *get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
    short m_flags = 0;
};

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions &) = delete;
    SpawnActions &operator=(const SpawnActions &) = delete;
    posix_spawn_file_actions_t *get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

enum class ProgramLookup {
    // The program is the path given.
    Exact,
    // A name without a slash is looked up in the PATH of this process.
    InPath,
};

// Starts the program with standard input, output and error as the actions leave them and no other
// descriptor: after the actions, the child closes every descriptor above standard error, with
// close-on-exec or without it, so that a file the application or a library opened the ordinary way
// never reaches a program we start. 0 and the pid, or the error number when the program did not
// start (glibc reports a failed exec here as well). The actions end with that close afterwards.
int spawnProgram(pid_t &pid, const char *program, ProgramLookup lookup, SpawnActions &actions,
                 SpawnAttributes &attributes, char *const argv[], char *const envp[]);

} // namespace stelo::win32
