/*
 * Builds log events and hands them to the current thread's LogPipeline. Each level method records
 * the caller's return address and source location, and write builds a line head of level, tag and
 * thread name, appends the rendered message, stamps the event with a cached local time and passes
 * it on. flush drains the same thread's pipeline.
 */
#include "utils/log/fe_log.h"

#include "utils/log/log_pipeline.h"
#include "utils/log/stack_trace.h"

namespace stelo {
namespace {

// The local time of a line. Qt looks the machine's zone up again for every conversion (a read of
// the zone file's status each time, under its lock of the environment); each thread asks it once a
// second, which still follows a change of zone, and reuses that offset within the second.
QDateTime localNow() {
    // Per-thread cache, so no locking: the second the offset was taken in, -1 before the first
    // call, and that offset.
    thread_local qint64 offsetSecond = -1;
    thread_local int offsetFromUtc = 0;
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    // Milliseconds 12345678 and 12345999 share second 12345, so the second one reuses the first
    // lookup.
    if (msecs / 1000 != offsetSecond) {
        offsetSecond = msecs / 1000;
        offsetFromUtc = QDateTime::fromMSecsSinceEpoch(msecs).offsetFromUtc();
    }
    // Built from a fixed offset, the time needs no zone lookup.
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offsetFromUtc);
}

} // namespace

const FeLog log;

QString LogMessage::render() const {
    if (!m_isMap) {
        return m_text;
    }
    QString out;
    // A map becomes space-led key=value pairs in the map's own order, numbers bare and anything
    // else quoted: count 3 and name a give count=3 name="a".
    for (const auto &[key, value] : m_map) {
        const bool isNumber = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
                              value.typeId() == QMetaType::Double || value.typeId() == QMetaType::UInt ||
                              value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::Float;
        if (isNumber) {
            out += QStringLiteral(" %1=%2").arg(key, value.toString());
        } else {
            out += QStringLiteral(" %1=\"%2\"").arg(key, value.toString());
        }
    }
    return out;
}

LogError::LogError(const std::exception_ptr &error)
    : m_present(true) {
    try {
        // With a null pointer nothing is thrown, so the text stays empty while the error still
        // counts as present.
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const std::exception &e) {
        m_text = QString::fromUtf8(e.what());
    } catch (...) {
        // An exception not derived from std::exception still leaves a text.
        m_text = QStringLiteral("unknown error");
    }
}

QString levelName(LogLevel level) {
    switch (level) {
    case LogLevel::All:
        return QStringLiteral("ALL");
    case LogLevel::Verbose:
        return QStringLiteral("VERBOSE");
    case LogLevel::Trace:
        return QStringLiteral("TRACE");
    case LogLevel::Debug:
        return QStringLiteral("DEBUG");
    case LogLevel::Info:
        return QStringLiteral("INFO");
    case LogLevel::Warning:
        return QStringLiteral("WARNING");
    case LogLevel::Error:
        return QStringLiteral("ERROR");
    case LogLevel::Wtf:
        return QStringLiteral("WTF");
    case LogLevel::Fatal:
        return QStringLiteral("FATAL");
    case LogLevel::Nothing:
        return QStringLiteral("N/A");
    case LogLevel::Off:
        return QStringLiteral("OFF");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// Never inlined, so that the address each returns to lies in the code that logged.
[[gnu::noinline]] void FeLog::d(const QString &tag, const LogMessage &message, const LogError &error,
                                std::source_location where) const {
    write(LogLevel::Debug, tag, message, error, where, __builtin_return_address(0));
}

[[gnu::noinline]] void FeLog::w(const QString &tag, const LogMessage &message, const LogError &error,
                                std::source_location where) const {
    write(LogLevel::Warning, tag, message, error, where, __builtin_return_address(0));
}

[[gnu::noinline]] void FeLog::e(const QString &tag, const LogMessage &message, const LogError &error,
                                std::source_location where) const {
    write(LogLevel::Error, tag, message, error, where, __builtin_return_address(0));
}

[[gnu::noinline]] void FeLog::v(const QString &tag, const LogMessage &message,
                                std::source_location where) const {
    // v logs at the Trace level and takes no error.
    write(LogLevel::Trace, tag, message, {}, where, __builtin_return_address(0));
}

void FeLog::flush() const {
    LogPipeline::forCurrentThread().flush();
}

void FeLog::write(LogLevel level, const QString &tag, const LogMessage &message, const LogError &error,
                  const std::source_location &where, const void *returnAddress) const {
    try {
        LogEvent event;
        event.level = level;
        // The head reads like [WARNING/tag][thread name]: and is followed by the rendered message;
        // a map message brings its own leading space.
        event.message =
            QStringLiteral("[%1/%2][%3]: ").arg(levelName(level), tag, LogPipeline::threadName()) +
            message.render();
        event.error = error;
        event.time = localNow();
        event.returnAddress = returnAddress;
        // The source location becomes path:line:column, with the path made relative by
        // projectRelativePath.
        event.caller = QStringLiteral("%1:%2:%3")
                           .arg(projectRelativePath(where.file_name()))
                           .arg(where.line())
                           .arg(where.column());
        // The event goes to this thread's pipeline, the same one flush drains.
        LogPipeline::forCurrentThread().log(event);
    } catch (...) {
        // Logging must never fail its caller; the pipeline already reports its own errors.
    }
}

} // namespace stelo
