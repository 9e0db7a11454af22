#include "utils/power/display_wake_lock.h"

#include "utils/log/fe_log.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace stelo {
namespace {

const QString kDisplayWakeLockTag = QStringLiteral("DisplayWakeLock");
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusMessage screenSaverCall(const QString &method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// The service forgets an inhibition only when told or when its owner leaves the bus: never
// wait for the answer.
void sendUnInhibit(const QDBusConnection &bus, uint cookie) {
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie;
    bus.asyncCall(call);
}

} // namespace

DisplayWakeLock::DisplayWakeLock(QString reason, QObject *parent)
    : DisplayWakeLock(std::move(reason), QDBusConnection::sessionBus(), parent) {}

DisplayWakeLock::DisplayWakeLock(QString reason, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_reason(std::move(reason))
    , m_bus(bus) {}

DisplayWakeLock::~DisplayWakeLock() {
    if (m_cookie) {
        sendUnInhibit(m_bus, *m_cookie);
    }
    if (m_pending != nullptr) {
        // The answer still comes: hand the inhibition back when it does.
        m_pending->disconnect(this);
        m_pending->setParent(nullptr);
        QObject::connect(m_pending, &QDBusPendingCallWatcher::finished, m_pending,
                         [bus = m_bus](QDBusPendingCallWatcher *watcher) {
                             const QDBusPendingReply<uint> reply = *watcher;
                             if (!reply.isError()) {
                                 sendUnInhibit(bus, reply.value());
                             }
                             watcher->deleteLater();
                         });
    }
}

void DisplayWakeLock::setHeld(bool held) {
    m_wanted = held;
    if (held && !m_cookie && m_pending == nullptr) {
        inhibit();
    } else if (!held && m_cookie) {
        uninhibit();
    }
}

void DisplayWakeLock::inhibit() {
    if (!m_bus.isConnected()) {
        log.w(kDisplayWakeLockTag, QStringLiteral("no session bus, the screen saver stays as it is"));
        return;
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << m_reason;
    m_pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(m_pending, &QDBusPendingCallWatcher::finished, this, &DisplayWakeLock::onInhibitReply);
}

void DisplayWakeLock::onInhibitReply(QDBusPendingCallWatcher *watcher) {
    m_pending = nullptr;
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
        log.w(kDisplayWakeLockTag, QStringLiteral("Inhibit failed: ") + reply.error().message());
        return;
    }
    m_cookie = reply.value();
    emit activeChanged(true);
    if (!m_wanted) {
        uninhibit();
    }
}

void DisplayWakeLock::uninhibit() {
    sendUnInhibit(m_bus, *m_cookie);
    m_cookie.reset();
    emit activeChanged(false);
}

} // namespace stelo
