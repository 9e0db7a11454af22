#pragma once

// Filter, printer and output of one thread's log lines: the console and that thread's daily file.

#include "utils/log/fe_log.h"

namespace stelo {

class LogPipeline {
public:
    static LogPipeline &forCurrentThread();
    // The name of the current thread as it stands in log lines and file names.
    static QString threadName();

    void log(LogLevel level, const QString &text, const LogError &error);
    void flush();
};

} // namespace stelo
