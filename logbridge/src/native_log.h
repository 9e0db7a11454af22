#pragma once

// What the plugin's two writing exports do, for native callers anywhere in the process.

#include <cstdint>

namespace logbridge {

// One record through the logger "default": levels 0 trace, 1 debug, 2 info, 3 warning, 4 error,
// 5 fatal (which does not end the process); any other level writes nothing. Null texts count as
// empty.
void writeRecord(int32_t level, const char *tag, const char *file, int32_t line, const char *message);

// "level=<level> <text>" on the standard output; nothing is logged.
void printLine(int32_t level, const char *text);

} // namespace logbridge
