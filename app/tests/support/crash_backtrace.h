#pragma once

// A test that crashes on a loaded machine may never crash again on a quiet one: its stack is
// printed to stderr before the process dies, so the log of that run says where
// (scripts/symbolize-log.py names its frames). Builds under a sanitizer keep the sanitizer's own
// report.

namespace stelo::test {

void installCrashBacktrace();

} // namespace stelo::test
