#include "win32/spawn_parts.h"

#include <unistd.h>

#include <csignal>

namespace stelo::win32 {

SpawnAttributes::SpawnAttributes() {
    posix_spawnattr_init(&m_attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&m_attributes, &none);
    posix_spawnattr_setsigdefault(&m_attributes, &all);
    m_flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    posix_spawnattr_setflags(&m_attributes, m_flags);
}

void SpawnAttributes::ownGroup() {
    posix_spawnattr_setpgroup(&m_attributes, 0);
    m_flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setflags(&m_attributes, m_flags);
}

int spawnProgram(pid_t &pid, const char *program, ProgramLookup lookup, SpawnActions &actions,
                 SpawnAttributes &attributes, char *const argv[], char *const envp[]) {
    // glibc closes them with close_range, or walks /proc/self/fd on a kernel without it.
    const int failure = posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
    if (failure != 0) {
        return failure;
    }
    return lookup == ProgramLookup::InPath
               ? posix_spawnp(&pid, program, actions.get(), attributes.get(), argv, envp)
               : posix_spawn(&pid, program, actions.get(), attributes.get(), argv, envp);
}

} // namespace stelo::win32
