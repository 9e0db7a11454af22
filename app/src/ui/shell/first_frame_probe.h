#pragma once

class QQuickWindow;

namespace stelo {

// For the start-up benchmark: prints "first-frame" on stdout when the window has shown its first
// frame, then quits the application.
void exitOnFirstFrame(QQuickWindow *window);

} // namespace stelo
