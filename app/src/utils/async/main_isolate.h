#pragma once

namespace stelo {

// True on the UI thread (the thread the process started on), false on every worker. Evaluated
// once per thread.
bool isMainIsolate();

} // namespace stelo
