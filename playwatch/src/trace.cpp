/*
 * Writes each trace line plus its line end in one fwrite, to the file setTraceFiles chose, or to
 * stdout or stderr when none is set.
 */
#include "trace.h"

#include <atomic>
#include <string>

namespace playwatch {
namespace {

// Atomic, so setting and tracing need no lock.
std::atomic<std::FILE *> outFile{nullptr};
std::atomic<std::FILE *> errFile{nullptr};

} // namespace

void trace(TraceStream stream, std::string_view line) {
    std::FILE *file = stream == TraceStream::Out ? outFile.load() : errFile.load();
    if (!file) {
        file = stream == TraceStream::Out ? stdout : stderr;
    }
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), file);
}

void setTraceFiles(std::FILE *out, std::FILE *err) {
    outFile.store(out);
    errFile.store(err);
}

} // namespace playwatch
