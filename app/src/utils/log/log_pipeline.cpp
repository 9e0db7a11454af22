/*
 * Gives each thread its own pipeline, built at its first use, which filters an event, prints it
 * into lines and hands them to the thread's output. It also counts nested LogBurst scopes so that
 * held lines are written when the outermost one ends.
 */
#include "utils/log/log_pipeline.h"

#include "utils/async/main_isolate.h"

#include <QThread>

#include <cstdio>
#include <exception>

namespace stelo {

LogPipeline &LogPipeline::forCurrentThread() {
    // Destroyed at thread exit, when the output's destructor writes what is still held.
    thread_local LogPipeline pipeline;
    return pipeline;
}

QString LogPipeline::threadName() {
    return QThread::currentThread()->objectName();
}

LogPipeline::LogPipeline()
    : m_output(isMainIsolate(), threadName()) {}

void LogPipeline::log(const LogEvent &event) {
    if (!TorrinLogFilter::shouldLog(event.level)) {
        return;
    }
    try {
        m_output.output(m_printer.log(event), event.time.date());
        // A warning or worse writes the held lines at once, this line included.
        if (event.level >= LogLevel::Warning) {
            m_output.writeHeld();
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "log output failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "log output failed\n");
    }
}

void LogPipeline::hold(bool start) {
    m_holding += start ? 1 : -1;
    // The held lines are written while holding is still on, then holding is switched off.
    if (m_holding == 0) {
        flush();
    }
    m_output.setHolding(m_holding > 0);
}

void LogPipeline::flush() {
    try {
        m_output.flush();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "log flush failed: %s\n", error.what());
    }
}

} // namespace stelo
