#pragma once

// Turns one log event into its output lines: the coloured time, the message and the caller on
// one line, then for an error a "Msg:" line, a short stack from the code that logged and the
// line naming the stack's modules.

#include "utils/log/log_event.h"

#include <QStringList>

namespace stelo {

class QuillPrinter {
public:
    static constexpr int errorMethodCount = 8;

    // Captures the current stack, from the code that logged on, when the event carries an error.
    QStringList log(const LogEvent &event) const;

    // The lines for an event, given the current stack as frame lines "#<n>  <function> (<location>)".
    static QStringList format(const LogEvent &event, const QStringList &stackFrames);
    // Frames of the logging code itself and empty frames never show up in a line.
    static bool isDiscarded(const QString &frame);
    // ESC[38;5;<n>m text ESC[0m for the level's colour; the text unchanged for levels without one.
    static QString colorize(LogLevel level, const QString &text);
};

} // namespace stelo
