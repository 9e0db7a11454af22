#include "utils/log/stack_trace.h"

#include "utils/async/compute.h"
#include "utils/async/main_isolate.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace stelo {
namespace {

constexpr int maxFrames = 64;

std::atomic<bool> symbolsLoaded = false;

QString demangle(const char *symbol) {
    if (std::strncmp(symbol, "_Z", 2) != 0) {
        return QString::fromUtf8(symbol);
    }
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? QString::fromUtf8(name.get()) : QString::fromUtf8(symbol);
}

// Missing debug information only costs the file and line of a frame; nothing to report.
void ignoreError(void *, const char *, int) {}

backtrace_state *sharedState() {
    // Shared by all threads; the debug information it reads stays for the process's life.
    static backtrace_state *state = backtrace_create_state(nullptr, 1, &ignoreError, nullptr);
    return state;
}

// Where debug information does not reach (system libraries without it, or not read yet), the
// module and offset.
void describeByModule(uintptr_t pc, QString &function, QString &location) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(pc), &info) == 0) {
        return;
    }
    if (function.isEmpty() && info.dli_sname != nullptr) {
        function = demangle(info.dli_sname);
    }
    if (info.dli_fname != nullptr) {
        const char *slash = std::strrchr(info.dli_fname, '/');
        const auto offset = pc - reinterpret_cast<uintptr_t>(info.dli_fbase);
        location = QStringLiteral("%1+0x%2")
                       .arg(QString::fromUtf8(slash != nullptr ? slash + 1 : info.dli_fname))
                       .arg(static_cast<qulonglong>(offset), 0, 16);
    }
}

// One line per function at a program counter; an inlined call gives several.
int describeFrame(void *data, uintptr_t pc, const char *file, int line, const char *function) {
    auto *frames = static_cast<QStringList *>(data);
    QString name = function != nullptr ? demangle(function) : QString();
    QString location;
    if (file != nullptr) {
        location = projectRelativePath(file) + QLatin1Char(':') + QString::number(line);
    } else {
        describeByModule(pc, name, location);
    }
    if (name.isEmpty() && location.isEmpty()) {
        return 0;
    }
    *frames << QStringLiteral("#%1      %2 (%3)")
                   .arg(frames->size())
                   .arg(name.isEmpty() ? QStringLiteral("<unknown>") : name,
                        location.isEmpty() ? QStringLiteral("unknown") : location);
    return frames->size() >= maxFrames ? 1 : 0;
}

int keepPc(void *data, uintptr_t pc) {
    auto *pcs = static_cast<std::vector<uintptr_t> *>(data);
    if (pc != static_cast<uintptr_t>(-1)) {
        pcs->push_back(pc);
    }
    return pcs->size() >= maxFrames ? 1 : 0;
}

// Looking up one address reads the debug information of the whole program.
void readSymbols() {
    if (backtrace_state *state = sharedState(); state != nullptr) {
        QStringList ignored;
        backtrace_pcinfo(state, reinterpret_cast<uintptr_t>(&readSymbols), &describeFrame, &ignoreError,
                         &ignored);
    }
    symbolsLoaded = true;
}

} // namespace

// Not inlined, so that the frames it leaves out are its own and its caller's skipped ones.
[[gnu::noinline]] StackTrace StackTrace::current(int skip) {
    StackTrace trace;
    if (backtrace_state *state = sharedState(); state != nullptr) {
        backtrace_simple(state, skip + 1, &keepPc, &ignoreError, &trace.m_pcs);
    }
    return trace;
}

QStringList StackTrace::frames() const {
    QStringList frames;
    backtrace_state *state = sharedState();
    // Workers may wait for the read; the UI thread never does.
    const bool named = state != nullptr && (symbolsLoaded || !isMainIsolate());
    if (!named) {
        loadStackTraceSymbols();
    }
    for (const uintptr_t pc : m_pcs) {
        if (frames.size() >= maxFrames) {
            break;
        }
        if (named) {
            backtrace_pcinfo(state, pc, &describeFrame, &ignoreError, &frames);
        } else {
            describeFrame(&frames, pc, nullptr, 0, nullptr);
        }
    }
    return frames;
}

QString StackTrace::toString() const {
    return frames().join(QLatin1Char('\n'));
}

void loadStackTraceSymbols() {
    static std::once_flag started;
    std::call_once(started,
                   [] { detail::startWorker(QThread::create(&readSymbols), QStringLiteral("symbols")); });
}

bool stackTraceSymbolsLoaded() {
    return symbolsLoaded;
}

QString projectRelativePath(const char *file) {
    static const QString root = QStringLiteral(STELO_SOURCE_ROOT "/");
    const QString path = QString::fromUtf8(file);
    return path.startsWith(root) ? path.mid(root.size()) : path;
}

} // namespace stelo
