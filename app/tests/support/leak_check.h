#pragma once

// Under AddressSanitizer the test programs look for leaks once their tests have run, while the
// application object still lives. At the process's end Qt closes its display, and Mesa's software
// GL driver is unloaded with it, leaving two small blocks of its own behind whose allocation site
// the sanitizer can then neither name nor match to a suppression (the library is gone). Checked
// here, a block of ours that nothing reaches any more is still reported; what Qt and the libraries
// free or keep at the end is left to them.

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcessEnvironment>
#include <QThread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace stelo::test {

// Ends the process with the sanitizer's report when a leak is found; does nothing in a build
// without AddressSanitizer. The last test's workers may still be ending, a value on its way from
// one to the event loop reachable from neither for a moment: a block reported unreachable is
// looked for again after the loop and the workers have had their turn, a bounded number of times,
// and only one that stays unreachable fails the program.
inline void checkLeaksBeforeTheApplicationEnds() {
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kSettleTurns = 20;
    for (int turn = 0; turn < kSettleTurns && __lsan_do_recoverable_leak_check() != 0; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(50);
    }
    __lsan_do_leak_check();
#endif
}

// For the application's own program started by a test: it ends as a user ends it, Qt unloading
// the GL driver before the sanitizer's check at the process's end, so that check is turned off
// there (the code it runs is checked in the test programs). The later option wins.
inline void withoutLeakCheckAtExit(QProcessEnvironment &environment) {
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (options.isEmpty() ? QString() : options + QLatin1Char(':')) +
                           QStringLiteral("detect_leaks=0"));
}

} // namespace stelo::test
