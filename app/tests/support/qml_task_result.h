#pragma once

// The value a QmlTask hands over, waited for on the event loop. A QmlTask gives its result only
// to a script function, so a script engine of the call's own receives it.

#include <QCoroQmlTask>
#include <QVariant>

namespace stelo::test {

// Invalid when the task gave nothing within five seconds (the test then fails).
QVariant qmlTaskResult(QCoro::QmlTask task);

} // namespace stelo::test
