#include "utils/log/stack_trace.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace stelo {
namespace {

constexpr int maxFrames = 64;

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
    // Reading the debug information is expensive: once per process, shared by all threads.
    static backtrace_state *state = backtrace_create_state(nullptr, 1, &ignoreError, nullptr);
    return state;
}

struct Collector {
    QStringList frames;
};

// Where debug information does not reach (system libraries without it), the module and offset.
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

int collectFrame(void *data, uintptr_t pc, const char *file, int line, const char *function) {
    auto *collector = static_cast<Collector *>(data);
    if (pc == static_cast<uintptr_t>(-1)) {
        return 0;
    }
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
    collector->frames << QStringLiteral("#%1      %2 (%3)")
                             .arg(collector->frames.size())
                             .arg(name.isEmpty() ? QStringLiteral("<unknown>") : name,
                                  location.isEmpty() ? QStringLiteral("unknown") : location);
    return collector->frames.size() >= maxFrames ? 1 : 0;
}

} // namespace

QStringList currentStackFrames(int skip) {
    Collector collector;
    if (backtrace_state *state = sharedState(); state != nullptr) {
        backtrace_full(state, skip + 1, &collectFrame, &ignoreError, &collector);
    }
    return collector.frames;
}

QString currentStackTrace() {
    return currentStackFrames(1).join(QLatin1Char('\n'));
}

QString projectRelativePath(const char *file) {
    static const QString root = QStringLiteral(STELO_SOURCE_ROOT "/");
    const QString path = QString::fromUtf8(file);
    return path.startsWith(root) ? path.mid(root.size()) : path;
}

} // namespace stelo
