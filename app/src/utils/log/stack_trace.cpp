#include "utils/log/stack_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace stelo {
namespace {

QString demangle(const char *symbol)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? QString::fromUtf8(name.get()) : QString::fromUtf8(symbol);
}

} // namespace

QStringList currentStackFrames(int skip)
{
    constexpr int maxFrames = 64;
    void *addresses[maxFrames];
    const int count = backtrace(addresses, maxFrames);
    QStringList frames;
    for (int i = skip + 1; i < count; ++i) {
        Dl_info info{};
        QString function = QStringLiteral("<unknown>");
        QString location = QStringLiteral("unknown");
        if (dladdr(addresses[i], &info) != 0) {
            if (info.dli_sname != nullptr) {
                function = demangle(info.dli_sname);
            }
            if (info.dli_fname != nullptr) {
                const auto offset = reinterpret_cast<quintptr>(addresses[i]) - reinterpret_cast<quintptr>(info.dli_fbase);
                location = QStringLiteral("%1+0x%2").arg(QString::fromUtf8(info.dli_fname)).arg(offset, 0, 16);
            }
        }
        frames << QStringLiteral("#%1      %2 (%3)").arg(frames.size()).arg(function, location);
    }
    return frames;
}

QString currentStackTrace() { return currentStackFrames(1).join(QLatin1Char('\n')); }

} // namespace stelo
