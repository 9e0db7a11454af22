#pragma once

// One thread's log pipeline: filter, printer and output. Each thread builds its own on its first
// log call, so the UI thread and every worker write to their own daily file.

#include "utils/log/log_event.h"
#include "utils/log/quill_printer.h"
#include "utils/log/torrin_log_output.h"

namespace stelo {

// Passes every level from verbose upwards, which is every level the facade writes.
struct TorrinLogFilter {
    static bool shouldLog(LogLevel level) { return level >= LogLevel::Verbose; }
};

class LogPipeline {
public:
    // The pipeline of the calling thread ("winLogger").
    static LogPipeline &forCurrentThread();
    // The name of the current thread as it stands in log lines and file names.
    static QString threadName();

    // Never throws: a failing output is reported on the console.
    void log(const LogEvent &event);
    void flush();
    // Starts or ends holding lines (LogBurst); scopes nest, and the outermost one writes them out.
    void hold(bool start);

private:
    LogPipeline();

    QuillPrinter m_printer;
    TorrinLogOutput m_output;
    int m_holding = 0;
};

} // namespace stelo
