#pragma once

// The monitor's diagnostic lines. Every line goes through here, as UTF-8 with a line end, in one
// write so that lines of the monitor thread and the channel thread never interleave.

#include <cstdio>
#include <string_view>

namespace playwatch {

enum class TraceStream { Out, Err };

void trace(TraceStream stream, std::string_view line);

inline void traceOut(std::string_view line) {
    trace(TraceStream::Out, line);
}
inline void traceErr(std::string_view line) {
    trace(TraceStream::Err, line);
}

// Where the lines go: stdout and stderr unless a test or benchmark points them elsewhere.
// Null restores the standard stream.
void setTraceFiles(std::FILE *out, std::FILE *err);

} // namespace playwatch
