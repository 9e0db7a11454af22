/*
 * Formats one log event into text lines wrapped in 256-colour terminal codes. The head line holds
 * the time, the message and the caller; an error adds a Msg line, up to eight renumbered stack
 * frames from the logging code on, and the modules line. log takes the stack only when an error is
 * attached, and format does the rest from any given frame list.
 */
#include "utils/log/quill_printer.h"

#include "utils/log/stack_trace.h"

#include <QRegularExpression>

#include <cstdio>

namespace stelo {
namespace {

// Locations are project-relative, so the logging component is recognised by its folder.
const QString logComponentPath = QStringLiteral("app/src/utils/log/");

// Levels not listed here, verbose, debug and wtf among them, get -1 and stay uncoloured.
int colorOf(LogLevel level) {
    switch (level) {
    case LogLevel::Trace:
        return 244;
    case LogLevel::Info:
        return 12;
    case LogLevel::Warning:
        return 208;
    case LogLevel::Error:
        return 196;
    case LogLevel::Fatal:
        return 199;
    default:
        return -1;
    }
}

// "HH:mm:ss.zzz" without going through the locale's formatter.
QString clockText(const QTime &time) {
    // Twelve characters and the terminator fit, and snprintf's result is the length without the
    // terminator.
    char text[16];
    const int size = std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", time.hour(), time.minute(),
                                   time.second(), time.msec());
    return QString::fromLatin1(text, size);
}

QStringList errorFrames(const QStringList &stackFrames) {
    static const QRegularExpression framePrefix(QStringLiteral("^#\\d+\\s+"));
    QStringList frames;
    for (const QString &frame : stackFrames) {
        // Only kept frames count towards the limit, so up to eight survive after discarding.
        if (frames.size() == QuillPrinter::errorMethodCount) {
            break;
        }
        if (!QuillPrinter::isDiscarded(frame)) {
            // Frames are renumbered from zero without gaps, and the trace's own index and spacing
            // are replaced.
            frames << QStringLiteral("#%1   ").arg(frames.size()) + QString(frame).remove(framePrefix);
        }
    }
    return frames;
}

} // namespace

QStringList QuillPrinter::log(const LogEvent &event) const {
    return format(event, event.error.present() ? StackTrace::current().from(event.returnAddress).frames()
                                               : QStringList());
}

QStringList QuillPrinter::format(const LogEvent &event, const QStringList &stackFrames) {
    QStringList parts{colorize(event.level, clockText(event.time.time()))};
    // Each message line is coloured on its own and all parts are joined by spaces, so "a\nb"
    // prints as "<time> a b (caller)" on one line.
    for (const QString &line : event.message.split(QLatin1Char('\n'))) {
        parts << colorize(event.level, line);
    }
    if (!event.caller.isEmpty()) {
        parts << QLatin1Char('(') + event.caller + QLatin1Char(')');
    }
    QStringList lines{parts.join(QLatin1Char(' '))};
    if (!event.error.present()) {
        return lines;
    }
    // The error text stays on one line: every line feed and the first carriage return are removed.
    QString errorText = event.error.text().trimmed().remove(QLatin1Char('\n'));
    if (const qsizetype cr = errorText.indexOf(QLatin1Char('\r')); cr >= 0) {
        errorText.remove(cr, 1);
    }
    lines << colorize(event.level, QStringLiteral("Msg: ") + errorText);
    const QStringList frames = errorFrames(stackFrames);
    for (const QString &frame : frames) {
        lines << colorize(event.level, frame);
    }
    // The modules line names only the modules of the frames that were kept.
    if (const QString modules = StackTrace::moduleLine(frames); !modules.isEmpty()) {
        lines << colorize(event.level, modules);
    }
    return lines;
}

bool QuillPrinter::isDiscarded(const QString &frame) {
    static const QRegularExpression framePattern(QStringLiteral("#[0-9]+\\s+(.+) \\((\\S+)\\)"));
    if (frame.trimmed().isEmpty()) {
        return true;
    }
    const QRegularExpressionMatch match = framePattern.match(frame);
    // Frames that do not match the pattern are kept; a matching frame is dropped only when its
    // location starts with the logging folder.
    return match.hasMatch() && match.captured(2).startsWith(logComponentPath);
}

QString QuillPrinter::colorize(LogLevel level, const QString &text) {
    const int color = colorOf(level);
    if (color < 0) {
        return text;
    }
    return QStringLiteral("\x1b[38;5;") + QString::number(color) + QLatin1Char('m') + text +
           QStringLiteral("\x1b[0m");
}

} // namespace stelo
