/*
 * Captures a stack as raw program counters through the unwinder and names the frames only when
 * they are written. Naming asks the dynamic loader, in one pass over its modules, which module
 * holds each counter, giving its file name and its offset from the module's load base. Each module
 * found is recorded with its path and build id in a process-wide table under a mutex, which
 * moduleLine reads back. from trims a trace to the frames of the code that logged.
 */
#include "utils/log/stack_trace.h"

#include <QHash>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace stelo {
namespace {

// A trace keeps at most this many counters; deeper frames are dropped.
constexpr std::size_t maxFrames = 64;

struct Unwinding {
    std::vector<std::uintptr_t> pcs;
    // Counts the frames still to be passed over before counters are recorded.
    int skip = 0;
};

_Unwind_Reason_Code keepPc(_Unwind_Context *context, void *data) {
    auto *unwinding = static_cast<Unwinding *>(data);
    int beforeInstruction = 0;
    std::uintptr_t pc = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (pc == 0) {
        return _URC_END_OF_STACK;
    }
    if (unwinding->skip > 0) {
        --unwinding->skip;
        return _URC_NO_REASON;
    }
    // A return address points past its call; the call itself names the right line.
    if (beforeInstruction == 0) {
        --pc;
    }
    unwinding->pcs.push_back(pc);
    return unwinding->pcs.size() >= maxFrames ? _URC_END_OF_STACK : _URC_NO_REASON;
}

QString frameLine(qsizetype index, const QString &function, const QString &location) {
    return QStringLiteral("#%1      %2 (%3)").arg(index).arg(function, location);
}

QString addressText(std::uintptr_t pc) {
    return QStringLiteral("0x%1").arg(static_cast<qulonglong>(pc), 0, 16);
}

struct Module {
    QString path;
    QString buildId;
};

// The modules frames were named by in this process, by file name, for the modules line.
std::mutex modulesMutex;
// Written only by locationsOf and read only by moduleLine, both under modulesMutex; a later module
// with the same file name replaces the earlier entry.
QHash<QString, Module> &seenModules() {
    static QHash<QString, Module> modules;
    return modules;
}

// The module a frame line "... (<module>+0x<offset>)" names, or "".
QString moduleOf(const QString &frame) {
    const qsizetype open = frame.lastIndexOf(QStringLiteral(" ("));
    if (open < 0 || !frame.endsWith(QLatin1Char(')'))) {
        return {};
    }
    // Example: "#0      f (libx.so+0x1a)" gives the location "libx.so+0x1a" and the module
    // "libx.so", while a bare address "0x7f10" has no "+0x" and gives "".
    const QString location = frame.mid(open + 2, frame.size() - open - 3);
    const qsizetype plus = location.lastIndexOf(QStringLiteral("+0x"));
    return plus > 0 ? location.left(plus) : QString();
}

#ifndef STELO_UNNAMED_STACK_FRAMES
QString demangle(const char *symbol) {
    // Only names starting with _Z are mangled C++ names; any other symbol passes unchanged.
    if (std::strncmp(symbol, "_Z", 2) != 0) {
        return QString::fromUtf8(symbol);
    }
    int status = 0;
    // __cxa_demangle returns malloc'd memory, which free releases here; on any failure status is
    // non-zero and the raw symbol is used.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? QString::fromUtf8(name.get()) : QString::fromUtf8(symbol);
}

QString fileNameOf(const QString &path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ownExecutable() {
    static const QString path = [] {
        char buffer[4096];
        // readlink writes no terminator, so only size bytes are taken; the path is read once per
        // process and stays empty when reading fails.
        const ssize_t size = ::readlink("/proc/self/exe", buffer, sizeof buffer);
        return size > 0 ? QString::fromUtf8(buffer, size) : QString();
    }();
    return path;
}

bool isMapped(const dl_phdr_info *info, std::uintptr_t begin, std::uintptr_t end) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
        // True when [begin, end] lies inside a single readable loaded segment, so the notes are
        // read only from mapped memory.
        if (header.p_type == PT_LOAD && (header.p_flags & PF_R) != 0 && begin >= start && begin <= end &&
            end <= start + header.p_memsz) {
            return true;
        }
    }
    return false;
}

// The GNU build id from the module's notes as they are mapped: no file is read.
QString buildIdOf(const dl_phdr_info *info) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        const std::uintptr_t end = begin + header.p_memsz;
        if (header.p_type != PT_NOTE || !isMapped(info, begin, end)) {
            continue;
        }
        // Notes are padded to the segment's alignment: 8 when it says 8, and 4 otherwise.
        const std::uintptr_t align = header.p_align == 8 ? 8 : 4;
        const auto aligned = [align](std::uintptr_t size) {
            return (size + align - 1) & ~(align - 1);
        };
        std::uintptr_t note = begin;
        while (note + sizeof(ElfW(Nhdr)) <= end) {
            const auto *head = reinterpret_cast<const ElfW(Nhdr) *>(note);
            const std::uintptr_t name = note + sizeof(ElfW(Nhdr));
            // A note is its header, then the padded name, then the padded descriptor; with a
            // 12-byte header, a name size of 4 and a descriptor size of 20 at align 4, next lies
            // 36 bytes on.
            const std::uintptr_t desc = name + aligned(head->n_namesz);
            const std::uintptr_t next = desc + aligned(head->n_descsz);
            // Stops at a note that runs past the segment, or one that does not move forward, as a
            // wrapped sum would.
            if (next > end || next <= note) {
                break;
            }
            // The name is "GNU" with its terminator, four bytes, and the descriptor bytes come out
            // as lower-case hex.
            if (head->n_type == NT_GNU_BUILD_ID && head->n_namesz == 4 &&
                std::memcmp(reinterpret_cast<const char *>(name), "GNU", 4) == 0) {
                return QString::fromLatin1(
                    QByteArray(reinterpret_cast<const char *>(desc), head->n_descsz).toHex());
            }
            note = next;
        }
    }
    return {};
}

struct Location {
    QString module;
    // The counter minus the module's load base.
    std::uintptr_t offset = 0;
};

struct Lookup {
    // locations runs parallel to pcs, and modules collects each module found in this pass once.
    const std::vector<std::uintptr_t> *pcs;
    std::vector<Location> locations;
    std::vector<std::pair<QString, Module>> modules;
};

bool contains(const dl_phdr_info *info, std::uintptr_t pc) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
        if (header.p_type == PT_LOAD && pc >= start && pc < start + header.p_memsz) {
            return true;
        }
    }
    return false;
}

// Runs under the dynamic loader's lock: only looks at what is mapped, allocates little.
int locate(dl_phdr_info *info, std::size_t, void *data) {
    auto *lookup = static_cast<Lookup *>(data);
    QString name;
    for (std::size_t i = 0; i < lookup->pcs->size(); ++i) {
        const std::uintptr_t pc = (*lookup->pcs)[i];
        // A counter goes to the first module that holds it, and later modules skip it.
        if (!lookup->locations[i].module.isEmpty() || !contains(info, pc)) {
            continue;
        }
        // A module's name and build id are worked out once, at its first counter, and only for
        // modules that hold some counter.
        if (name.isEmpty()) {
            // The program itself has no name in the loader's list.
            const QString path = info->dlpi_name != nullptr && info->dlpi_name[0] != '\0'
                                     ? QString::fromUtf8(info->dlpi_name)
                                     : ownExecutable();
            name = fileNameOf(path);
            lookup->modules.emplace_back(name, Module{path, buildIdOf(info)});
        }
        lookup->locations[i] = {name, pc - info->dlpi_addr};
    }
    return 0;
}

std::vector<Location> locationsOf(const std::vector<std::uintptr_t> &pcs) {
    Lookup lookup{&pcs, std::vector<Location>(pcs.size()), {}};
    // Counters that no module holds keep an empty module and are printed later as raw addresses.
    dl_iterate_phdr(&locate, &lookup);
    // The table is filled after the loader's iteration ends, so the mutex is never taken under the
    // loader's lock.
    const std::lock_guard lock(modulesMutex);
    for (auto &[name, module] : lookup.modules) {
        seenModules().insert(name, module);
    }
    return lookup.locations;
}

#endif

} // namespace

// Not inlined, so that the frames it leaves out are its own and its caller's skipped ones.
[[gnu::noinline]] StackTrace StackTrace::current(int skip) {
    Unwinding unwinding;
    // The added frame is this function's own.
    unwinding.skip = skip + 1;
    _Unwind_Backtrace(&keepPc, &unwinding);
    StackTrace trace;
    trace.m_pcs = std::move(unwinding.pcs);
    return trace;
}

StackTrace StackTrace::from(const void *returnAddress) const {
    // keepPc stored each return address minus one, so the same is done here to find the caller's
    // frame; that frame and all below it are kept, or the whole trace when none matches.
    const auto call = reinterpret_cast<std::uintptr_t>(returnAddress) - 1;
    StackTrace trace;
    const auto first = std::find(m_pcs.begin(), m_pcs.end(), call);
    trace.m_pcs.assign(first == m_pcs.end() ? m_pcs.begin() : first, m_pcs.end());
    return trace;
}

#ifdef STELO_UNNAMED_STACK_FRAMES
// The start-up benchmark's baseline: the same program with no frame named at all.
QStringList StackTrace::frames() const {
    QStringList frames;
    for (const std::uintptr_t pc : m_pcs) {
        frames << frameLine(frames.size(), QStringLiteral("<unknown>"), addressText(pc));
    }
    return frames;
}
#else
QStringList StackTrace::frames() const {
    QStringList frames;
    if (m_pcs.empty()) {
        return frames;
    }
    const std::vector<Location> locations = locationsOf(m_pcs);
    for (std::size_t i = 0; i < m_pcs.size(); ++i) {
        Dl_info info{};
        // dladdr names only symbols the module exports dynamically; all other frames show as
        // <unknown>.
        const bool named =
            dladdr(reinterpret_cast<void *>(m_pcs[i]), &info) != 0 && info.dli_sname != nullptr;
        const QString function = named ? demangle(info.dli_sname) : QStringLiteral("<unknown>");
        const Location &location = locations[i];
        // Example: offset 0x1a2b in libx.so gives the location libx.so+0x1a2b; frames.size()
        // equals i, so the indices follow the trace.
        frames << frameLine(frames.size(), function,
                            location.module.isEmpty()
                                ? addressText(m_pcs[i])
                                : QStringLiteral("%1+0x%2")
                                      .arg(location.module)
                                      .arg(static_cast<qulonglong>(location.offset), 0, 16));
    }
    return frames;
}
#endif

QString StackTrace::toString() const {
    const QStringList lines = frames();
    const QString modules = moduleLine(lines);
    // The modules line follows the frames on a line of its own, but only when it is non-empty.
    return modules.isEmpty() ? lines.join(QLatin1Char('\n'))
                             : lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + modules;
}

QString StackTrace::moduleLine(const QStringList &frames) {
    QStringList names;
    for (const QString &frame : frames) {
        if (const QString name = moduleOf(frame); !name.isEmpty() && !names.contains(name)) {
            names << name;
        }
    }
    QStringList entries;
    const std::lock_guard lock(modulesMutex);
    for (const QString &name : names) {
        // Modules this process has not recorded are left out, and an empty build id is printed as
        // none.
        if (const auto module = seenModules().constFind(name); module != seenModules().constEnd()) {
            entries << module->path + QStringLiteral(" build id ") +
                           (module->buildId.isEmpty() ? QStringLiteral("none") : module->buildId);
        }
    }
    return entries.isEmpty() ? QString() : QStringLiteral("modules: ") + entries.join(QStringLiteral(", "));
}

QString projectRelativePath(const char *file) {
    // STELO_SOURCE_ROOT is a string literal joined with the slash at compile time; with root R,
    // "R/app/x.cpp" becomes "app/x.cpp", and paths outside R stay unchanged.
    static const QString root = QStringLiteral(STELO_SOURCE_ROOT "/");
    const QString path = QString::fromUtf8(file);
    return path.startsWith(root) ? path.mid(root.size()) : path;
}

} // namespace stelo
