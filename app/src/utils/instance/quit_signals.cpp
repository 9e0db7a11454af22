#include "utils/instance/quit_signals.h"

#include "utils/log/fe_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace stelo {
namespace {

const QString kQuitSignalsTag = QStringLiteral("QuitSignals");
constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe's ends; the handler reads only the write end, which is set before any handler is.
int gPipe[2] = {-1, -1};

// write() is async-signal-safe; errno is kept for the code the signal interrupted. A full pipe
// drops the byte: the signals already in it end the application just the same.
void onSignal(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
    errno = savedErrno;
}

void handleWith(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on, rather than failing with EINTR in code that does not
    // expect it.
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent) {
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        log.w(kQuitSignalsTag, QStringLiteral("cannot make the signal pipe: %1; a signal ends the application at once")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    handleWith(&onSignal);
}

QuitSignals::~QuitSignals() {
    if (!m_notifier) {
        return;
    }
    handleWith(SIG_DFL);
    m_notifier.reset();
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

void QuitSignals::readPipe() {
    unsigned char numbers[16];
    ssize_t count = 0;
    while ((count = ::read(gPipe[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            const int number = numbers[i];
            log.d(kQuitSignalsTag, QStringLiteral("received signal %1").arg(number));
            emit received(number);
        }
    }
}

} // namespace stelo
