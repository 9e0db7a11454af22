#pragma once

#include <QString>
#include <QStringList>

namespace stelo {

// The current call stack, one frame a line: "#<n>      <function> (<location>)". The location is
// "file:line" relative to the project root where debug information knows it, else
// "<module>+0x<offset>". Frames of this function itself are left out, and so are `skip` more.
QStringList currentStackFrames(int skip = 0);
QString currentStackTrace();

// A source file name as it stands in log lines: relative to the project root when inside it.
QString projectRelativePath(const char *file);

} // namespace stelo
