#pragma once

#include <QString>
#include <QStringList>

namespace stelo {

// The current call stack, one frame a line: "#<n>  <function> (<location>)".
QStringList currentStackFrames(int skip = 0);
QString currentStackTrace();

} // namespace stelo
