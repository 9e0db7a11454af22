#pragma once

// The one logging facade of the application. Every line carries a level, a tag (by
// convention the class name) and the name of the thread that logged it. Logging never throws.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <exception>
#include <source_location>

namespace stelo {

// Entries of a map message, printed in this order as ` key=value` (numbers) or ` key="value"`.
using LogMap = QList<QPair<QString, QVariant>>;

class LogMessage {
public:
    LogMessage(const QString &text)
        : m_text(text) {}
    LogMessage(const char *text)
        : m_text(QString::fromUtf8(text)) {}
    LogMessage(const LogMap &map)
        : m_map(map)
        , m_isMap(true) {}

    // The message as it stands in the line after the prefix.
    QString render() const;

private:
    QString m_text;
    LogMap m_map;
    bool m_isMap = false;
};

// An optional error attached to a log call: its text goes on a "Msg:" line with a short stack.
class LogError {
public:
    LogError() = default;
    LogError(const QString &text)
        : m_text(text)
        , m_present(true) {}
    LogError(const char *text)
        : m_text(QString::fromUtf8(text))
        , m_present(true) {}
    LogError(const std::exception &error)
        : m_text(QString::fromUtf8(error.what()))
        , m_present(true) {}
    explicit LogError(const std::exception_ptr &error);

    bool present() const { return m_present; }
    const QString &text() const { return m_text; }

private:
    QString m_text;
    bool m_present = false;
};

// Levels of the pipeline, in ascending order; a line is written for verbose and above.
enum class LogLevel { All, Verbose, Trace, Debug, Info, Warning, Error, Wtf, Fatal, Nothing, Off };

// The call site of a log call is taken from the defaulted last argument, so a line names the
// place that logged it without walking the stack.
class FeLog {
public:
    void d(const QString &tag, const LogMessage &message, const LogError &error = {},
           std::source_location where = std::source_location::current()) const;
    void w(const QString &tag, const LogMessage &message, const LogError &error = {},
           std::source_location where = std::source_location::current()) const;
    void e(const QString &tag, const LogMessage &message, const LogError &error = {},
           std::source_location where = std::source_location::current()) const;
    void v(const QString &tag, const LogMessage &message,
           std::source_location where = std::source_location::current()) const;

    // Writes out whatever the current thread's output still holds.
    void flush() const;

private:
    // `returnAddress` is where the facade returns to in its caller: an error's frames start there.
    void write(LogLevel level, const QString &tag, const LogMessage &message, const LogError &error,
               const std::source_location &where, const void *returnAddress) const;
};

extern const FeLog log;

// The name a level has in the line prefix ("DEBUG", "WARNING", ...).
QString levelName(LogLevel level);

} // namespace stelo
