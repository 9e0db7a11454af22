#pragma once

#include "utils/log/fe_log.h"

#include <QDateTime>
#include <QString>

namespace stelo {

// One log call as it travels through the pipeline.
struct LogEvent {
    LogLevel level = LogLevel::Debug;
    // The facade's line: prefix and message.
    QString message;
    LogError error;
    QDateTime time;
    // "file:line:column" of the call site, relative to the project root; empty when unknown.
    QString caller;
    // Where the facade returns to in the code that logged: an error's frames start there.
    const void *returnAddress = nullptr;
};

} // namespace stelo
