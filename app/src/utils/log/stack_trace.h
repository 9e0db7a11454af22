#pragma once

// Errors carry the stack of the place that made them, and every error pays for it, so taking it
// is cheap: program counters only. A frame is written as its module and the offset in it, which
// reads no debug information and holds no lock of the dynamic loader for longer than a look at
// its list of modules; a trace ends with a line naming each of its modules' paths and build ids.
// scripts/symbolize-log.py turns such frames into functions, files and lines afterwards, from the
// build's own debug information, so the user's machine never reads it.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace stelo {

class StackTrace {
public:
    StackTrace() = default;

    // The caller's stack; `skip` more frames are left out.
    static StackTrace current(int skip = 0);

    // The frames from the one that returns to `returnAddress` on (the whole trace when no frame
    // does): the frames of the code that took the trace for its caller are left out.
    StackTrace from(const void *returnAddress) const;

    bool isEmpty() const { return m_pcs.empty(); }
    // One frame a line: "#<n>      <function> (<module>+0x<offset>)", the offset being the
    // address in the module's file; the function is "<unknown>" where the module exports no name
    // for it.
    QStringList frames() const;
    // The frames, then the modules line of those frames.
    QString toString() const;

    // "modules: <path> build id <hex>, ..." for the modules that the frame lines refer to, each
    // once; empty when they refer to none this process has seen.
    static QString moduleLine(const QStringList &frames);

    bool operator==(const StackTrace &other) const = default;

private:
    std::vector<std::uintptr_t> m_pcs;
};

// A source file name as it stands in log lines: relative to the project root when inside it.
QString projectRelativePath(const char *file);

} // namespace stelo
