#pragma once

// Errors carry the stack of the place that made them, and every error pays for it, so taking it
// is cheap: program counters only. Naming them needs the program's debug information, whose first
// read costs a quarter of a second to seconds and tens of MiB. It is read once, on a worker; until
// it is there the UI thread names a frame by its module and offset, which never stops the window.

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

    bool isEmpty() const { return m_pcs.empty(); }
    // One frame a line: "#<n>      <function> (<location>)". The location is "file:line" relative
    // to the project root where debug information knows it, else "<module>+0x<offset>".
    QStringList frames() const;
    QString toString() const;

    bool operator==(const StackTrace &other) const = default;

private:
    std::vector<std::uintptr_t> m_pcs;
};

// Starts reading the debug information on a worker thread, once per process.
void loadStackTraceSymbols();
// Whether it has been read, so that frames get their functions and lines on every thread.
bool stackTraceSymbolsLoaded();

// A source file name as it stands in log lines: relative to the project root when inside it.
QString projectRelativePath(const char *file);

} // namespace stelo
