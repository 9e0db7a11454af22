#include "native_log.h"

#include "log_setup.h"

#include <easylogging++.h>

#include <cstdio>

namespace logbridge {
namespace {

el::Logger *defaultLogger() {
    static el::Logger *const logger = [] {
        el::Loggers::addFlag(el::LoggingFlag::DisableApplicationAbortOnFatalLog);
        return el::Loggers::getLogger("default");
    }();
    return logger;
}

const char *orEmpty(const char *text) {
    return text != nullptr ? text : "";
}

} // namespace

void writeRecord(int32_t level, const char *tag, const char *file, int32_t line, const char *message) {
    el::Logger *logger = defaultLogger();
    constexpr const char *format = "[%v] [%v:%v] %v";
    tag = orEmpty(tag);
    file = orEmpty(file);
    message = orEmpty(message);
    switch (level) {
    case 0:
        logger->trace(format, tag, file, line, message);
        break;
    case 1:
        logger->debug(format, tag, file, line, message);
        break;
    case 2:
        logger->info(format, tag, file, line, message);
        break;
    case 3:
        logger->warn(format, tag, file, line, message);
        break;
    case 4:
        logger->error(format, tag, file, line, message);
        break;
    case 5:
        logger->fatal(format, tag, file, line, message);
        break;
    default:
        break;
    }
    markReopenedLogFilesCloseOnExec();
}

void printLine(int32_t level, const char *text) {
    std::printf("level=%d %s\n", level, orEmpty(text));
}

} // namespace logbridge
