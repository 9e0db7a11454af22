#pragma once

// SIGTERM (what a logout or a service manager sends), SIGINT (Ctrl+C on the console) and SIGHUP
// (the terminal closed) end the application as its Quit does, so that what it holds open is
// closed in order. A signal handler may make only async-signal-safe calls: it writes the
// signal's number into a pipe, and the pipe's notifier tells the UI thread.

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace stelo {

class QuitSignals : public QObject {
    Q_OBJECT

public:
    // Takes the three signals over; there is one watcher per process at a time.
    explicit QuitSignals(QObject *parent = nullptr);
    // Gives the signals their default handling back.
    ~QuitSignals() override;
    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

    // Whether the signals are taken over (false when the pipe could not be made; logged).
    bool watching() const { return m_notifier != nullptr; }

signals:
    // On the UI thread, once for each signal that arrived.
    void received(int signal);

private:
    void readPipe();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace stelo
