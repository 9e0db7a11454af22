#include "utils/instance/single_instance.h"

#include "utils/log/fe_log.h"

#include <QCoroLocalSocket>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

#include <chrono>

namespace stelo {
namespace {

const QString kTag = QStringLiteral("SingleInstance");

// The running instance listens a moment after it took the lock, and a busy machine may make that
// moment long: a later start keeps knocking for up to ten seconds.
constexpr int kKnocks = 100;
constexpr std::chrono::milliseconds kKnockPause{100};
constexpr std::chrono::milliseconds kConnectTimeout{2000};
// The one request a later start sends; anything longer is not ours.
constexpr const char *kShowRequest = "show\n";
constexpr qint64 kRequestLimit = 64;

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_endpoint(endpointFor(dataFolder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::endpointFor(const QString &dataFolder) {
    // Qt makes sure the runtime folder is the user's own and closed to others.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        return {};
    }
    const QFileInfo info(dataFolder);
    const QString folder =
        info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex();
    return runtime + QStringLiteral("/stelo-") + QString::fromLatin1(hash.left(24));
}

QCoro::Task<InstanceClaim> SingleInstance::claim() {
    if (m_endpoint.isEmpty()) {
        log.w(kTag, "no private runtime folder: a second start would run beside this one");
        co_return InstanceClaim::first;
    }
    m_lock = std::make_unique<QLockFile>(m_endpoint + QStringLiteral(".lock"));
    // Only a gone owner makes the lock stale, never its age: the first instance holds it for days.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        // The lock file may have been removed under a running instance (a cleaner of temporary
        // files): one knock finds it before its socket is taken over.
        const bool answered = co_await handOver(1);
        if (answered) {
            co_return InstanceClaim::handedOver;
        }
        listen();
        co_return InstanceClaim::first;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        log.w(kTag,
              QStringLiteral("cannot write the instance lock %1: a second start would run beside this one")
                  .arg(m_lock->fileName()));
        co_return InstanceClaim::first;
    }
    log.d(kTag, QStringLiteral("another instance runs on this data folder, handing over to it"));
    const bool answered = co_await handOver(kKnocks);
    if (answered) {
        co_return InstanceClaim::handedOver;
    }
    log.w(kTag, QStringLiteral("the instance holding %1 does not answer").arg(m_lock->fileName()));
    co_return InstanceClaim::unanswered;
}

QCoro::Task<bool> SingleInstance::handOver(int knocks) {
    for (int knock = 0; knock < knocks; ++knock) {
        if (knock > 0) {
            co_await QCoro::sleepFor(kKnockPause);
        }
        QLocalSocket socket;
        // A local socket connects at once or fails at once, unless the listener's queue is full.
        socket.connectToServer(m_endpoint, QIODevice::WriteOnly);
        if (socket.state() == QLocalSocket::ConnectingState) {
            co_await qCoro(&socket, &QLocalSocket::stateChanged, kConnectTimeout);
        }
        if (socket.state() != QLocalSocket::ConnectedState) {
            continue;
        }
        socket.write(kShowRequest);
        socket.flush();
        if (socket.bytesToWrite() > 0) {
            co_await qCoro(socket).waitForBytesWritten(kConnectTimeout);
        }
        if (socket.bytesToWrite() == 0) {
            socket.disconnectFromServer();
            log.d(kTag, "handed over to the running instance");
            co_return true;
        }
    }
    co_return false;
}

void SingleInstance::listen() {
    // A socket left by an instance that crashed: its lock was stale and nobody answered on it.
    QLocalServer::removeServer(m_endpoint);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_endpoint)) {
        log.w(kTag, QStringLiteral("cannot listen on %1: %2").arg(m_endpoint, m_server.errorString()));
        return;
    }
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            readRequest(socket);
        }
    });
}

void SingleInstance::readRequest(QLocalSocket *socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kRequestLimit) {
            socket->abort();
        }
        return;
    }
    const QByteArray request = socket->readLine(kRequestLimit);
    socket->disconnectFromServer();
    if (request == kShowRequest) {
        log.d(kTag, "a second start asks for the window");
        emit showRequested();
    }
}

} // namespace stelo
