#pragma once

// Keeps the display from blanking or locking while the user watches something. Each platform has
// its own way: on Linux the desktop's screen-saver service over the session bus
// (org.freedesktop.ScreenSaver Inhibit/UnInhibit); a Windows build would mark the thread as
// needing the display (SetThreadExecutionState). Calls never wait: the request's answer comes
// back on the event loop, and a release that overtakes it hands the inhibition back as soon as it
// arrives.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class QDBusPendingCallWatcher;

namespace stelo {

class DisplayWakeLock : public QObject {
    Q_OBJECT

public:
    // reason: what the desktop shows for the inhibition.
    explicit DisplayWakeLock(QString reason, QObject *parent = nullptr);
    // The service on another bus than the session's (the tests' private bus).
    DisplayWakeLock(QString reason, const QDBusConnection &bus, QObject *parent = nullptr);
    // Hands back a held inhibition.
    ~DisplayWakeLock() override;

    // Ask to keep the display awake (true) or let it sleep again (false).
    void setHeld(bool held);
    bool held() const { return m_wanted; }
    // The service granted the inhibition and it is not handed back yet.
    bool active() const { return m_cookie.has_value(); }

signals:
    // active() changed.
    void activeChanged(bool active);

private:
    void inhibit();
    void uninhibit();
    void onInhibitReply(QDBusPendingCallWatcher *watcher);

    QString m_reason;
    QDBusConnection m_bus;
    bool m_wanted = false;
    QDBusPendingCallWatcher *m_pending = nullptr;
    std::optional<uint> m_cookie;
};

} // namespace stelo
