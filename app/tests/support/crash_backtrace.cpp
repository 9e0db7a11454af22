#include "support/crash_backtrace.h"

#include <array>
#include <csignal>

#include <execinfo.h>
#include <unistd.h>

// Sanitizer builds keep the sanitizer's own report.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define STELO_SANITIZER_REPORTS_CRASHES 1
#endif

namespace stelo::test {

#ifndef STELO_SANITIZER_REPORTS_CRASHES
namespace {

constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void writeText(const char *text, size_t size) {
    // Nothing more can be done about a failed write in a dying process.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, size);
}

// Only async-signal-safe calls: write(2) and backtrace_symbols_fd, which writes without
// allocating (backtrace itself is loaded before any crash, below).
void onFatalSignal(int signal) {
    static constexpr char kHeader[] = "\n*** fatal signal, stack of the crashing thread:\n";
    writeText(kHeader, sizeof kHeader - 1);
    std::array<void *, 64> frames{};
    const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
    ::backtrace_symbols_fd(frames.data(), count, STDERR_FILENO);
    // The handler was reset on entry: the default action ends the process with the signal.
    ::raise(signal);
}

} // namespace
#endif

void installCrashBacktrace() {
#ifndef STELO_SANITIZER_REPORTS_CRASHES
    // The first call loads the unwinder, which must not happen inside the handler.
    std::array<void *, 1> warmUp{};
    ::backtrace(warmUp.data(), static_cast<int>(warmUp.size()));
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals) {
        sigaction(signal, &action, nullptr);
    }
#endif
}

} // namespace stelo::test
