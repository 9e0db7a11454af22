#include "utils/instance/single_instance.h"

#include "utils/log/fe_log.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>

#include <sys/socket.h>
#include <unistd.h>

namespace stelo {
namespace {

const QString kTag = QStringLiteral("SingleInstance");
const QString kLockName = QStringLiteral("instance.lock");

// The running instance may be busy (its window's first load on a loaded machine) or quitting (its
// lock goes with its process): a later start waits this long for an answer or for the lock.
constexpr std::chrono::milliseconds kAnswerWait{20000};
constexpr std::chrono::milliseconds kKnockPause{100};
// The one request a later start sends and the one answer it takes; anything longer is not ours.
constexpr const char *kShowRequest = "show\n";
constexpr const char *kShownAnswer = "shown\n";
constexpr qint64 kRequestLimit = 64;
// A socket path is far shorter; a longer note is not one we wrote.
constexpr std::size_t kNoteLimit = 4096;

std::chrono::milliseconds remaining(const QDeadlineTimer &deadline) {
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()),
                    std::chrono::milliseconds{0});
}

// The note in the lock file names the socket; only a process of this user is asked.
bool peerIsThisUser(const QLocalSocket &socket) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) ==
               0 &&
           peer.uid == ::geteuid();
}

InstanceClaim handedOver() {
    log.d(kTag, "handed over to the running instance");
    return InstanceClaim::handedOver;
}

InstanceClaim unanswered(const QString &lockPath) {
    log.w(kTag, QStringLiteral("the running instance (holding %1) does not answer").arg(lockPath));
    return InstanceClaim::unanswered;
}

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_dataFolder(dataFolder)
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

QString SingleInstance::lockPath() const {
    return QDir(m_dataFolder).filePath(kLockName);
}

QString SingleInstance::notedEndpoint() const {
    const std::string note = win32::FileLock::read(QFile::encodeName(lockPath()).toStdString(), kNoteLimit);
    return QFile::decodeName(QByteArray::fromStdString(note));
}

QCoro::Task<InstanceClaim> SingleInstance::claim() {
    // The first start makes the data folder; a later one finds it there.
    if (!QDir().mkpath(m_dataFolder)) {
        log.w(kTag,
              QStringLiteral("cannot make %1: a second start would run beside this one").arg(m_dataFolder));
        co_return InstanceClaim::first;
    }
    const QDeadlineTimer deadline(kAnswerWait);
    bool toldOfOther = false;
    for (;;) {
        m_lock.emplace(QFile::encodeName(lockPath()).toStdString(), false);
        if (m_lock->status() == win32::FileLock::Status::held) {
            co_return co_await becomeFirst(deadline);
        }
        if (m_lock->status() == win32::FileLock::Status::failed) {
            log.w(kTag,
                  QStringLiteral("cannot take the instance lock %1: a second start would run beside this one")
                      .arg(QString::fromStdString(m_lock->error())));
            m_lock.reset();
            co_return InstanceClaim::first;
        }
        m_lock.reset();
        if (!toldOfOther) {
            log.d(kTag, "another instance runs on this data folder, handing over to it");
            toldOfOther = true;
        }
        const Knock knocked = co_await knock(notedEndpoint(), deadline);
        if (knocked == Knock::answered) {
            co_return handedOver();
        }
        if (knocked == Knock::silent || deadline.hasExpired()) {
            co_return unanswered(lockPath());
        }
        // Not listening yet, or quitting: its socket comes, or its lock goes.
        co_await QCoro::sleepFor(std::min(kKnockPause, remaining(deadline)));
    }
}

QCoro::Task<InstanceClaim> SingleInstance::becomeFirst(QDeadlineTimer deadline) {
    // An instance whose lock file was removed under it still listens on this session's socket:
    // one knock finds it before its socket is taken over.
    if (!m_endpoint.isEmpty()) {
        const Knock knocked = co_await knock(m_endpoint, deadline);
        if (knocked == Knock::answered) {
            co_return handedOver();
        }
        if (knocked == Knock::silent) {
            co_return unanswered(lockPath());
        }
    }
    listen();
    co_return InstanceClaim::first;
}

QCoro::Task<SingleInstance::Knock> SingleInstance::knock(QString endpoint, QDeadlineTimer deadline) {
    if (!QDir::isAbsolutePath(endpoint)) {
        co_return Knock::unreachable;
    }
    QLocalSocket socket;
    // A local socket connects at once or fails at once, unless the listener's queue is full.
    socket.connectToServer(endpoint, QIODevice::ReadWrite);
    if (socket.state() == QLocalSocket::ConnectingState) {
        co_await qCoro(&socket, &QLocalSocket::stateChanged, remaining(deadline));
    }
    if (socket.state() != QLocalSocket::ConnectedState) {
        co_return Knock::unreachable;
    }
    if (!peerIsThisUser(socket)) {
        log.w(kTag, QStringLiteral("%1 is not this user's: not asking it").arg(endpoint));
        co_return Knock::unreachable;
    }
    socket.write(kShowRequest);
    socket.flush();
    // The answer comes once the running instance has shown its window.
    while (!socket.canReadLine()) {
        if (socket.state() != QLocalSocket::ConnectedState) {
            co_return Knock::unreachable;
        }
        if (deadline.hasExpired()) {
            co_return Knock::silent;
        }
        co_await qCoro(&socket, &QLocalSocket::readyRead, std::min(kKnockPause, remaining(deadline)));
    }
    co_return socket.readLine(kRequestLimit) == kShownAnswer ? Knock::answered : Knock::unreachable;
}

void SingleInstance::listen() {
    QString endpoint;
    if (m_endpoint.isEmpty()) {
        log.w(kTag, "no private runtime folder: a later start cannot reach this one");
    } else {
        // A socket left by an instance that crashed: its lock went with it and nobody answered on it.
        QLocalServer::removeServer(m_endpoint);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        if (m_server.listen(m_endpoint)) {
            endpoint = m_endpoint;
        } else {
            log.w(kTag, QStringLiteral("cannot listen on %1: %2").arg(m_endpoint, m_server.errorString()));
        }
    }
    // Written even when empty: a note of an earlier instance names a socket nobody answers on.
    if (!m_lock->write(QFile::encodeName(endpoint).toStdString())) {
        log.w(kTag, QStringLiteral("cannot note the socket in %1: a later start cannot reach this one")
                        .arg(lockPath()));
    }
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            readRequest(socket);
        }
    });
}

void SingleInstance::stopListening() {
    m_server.close();
    // Requests not answered yet go unanswered: their starts try again and take the lock once it is free.
    for (QLocalSocket *socket : m_server.findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly)) {
        socket->abort();
    }
}

void SingleInstance::readRequest(QLocalSocket *socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kRequestLimit) {
            socket->abort();
        }
        return;
    }
    const QByteArray request = socket->readLine(kRequestLimit);
    if (request != kShowRequest) {
        socket->abort();
        return;
    }
    log.d(kTag, "a second start asks for the window");
    emit showRequested();
    socket->write(kShownAnswer);
    socket->flush();
    socket->disconnectFromServer();
}

} // namespace stelo
