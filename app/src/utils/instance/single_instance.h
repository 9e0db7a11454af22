#pragma once

// One running application per user and data folder. The first start holds the folder's instance
// lock for its whole life and listens beside it; a later start finds the lock held, asks the
// running one to show its window, and ends before it touches the folder. Lock and socket lie in
// the user's own runtime folder (mode 0700), so no other user can answer or listen in, and a lock
// left by a crash is taken over once its process is gone.

#include <QByteArray>
#include <QCoroTask>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace stelo {

enum class InstanceClaim {
    // This process is the one that runs; it listens for later starts.
    first,
    // A running instance took the request to show its window: this process ends.
    handedOver,
    // A live process holds the lock but took no request: this process ends too, rather than run
    // beside it on the same files.
    unanswered,
};

class SingleInstance : public QObject {
    Q_OBJECT

public:
    // dataFolder: the folder of the preferences, the database and the logs that two instances
    // must not share.
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    QCoro::Task<InstanceClaim> claim();

signals:
    // A later start asked for the window.
    void showRequested();

private:
    // Where lock and socket of a data folder lie: the user's runtime folder and a name made of the
    // folder's hash. Empty when the user has no private runtime folder.
    static QString endpointFor(const QString &dataFolder);
    void listen();
    void readRequest(QLocalSocket *socket);
    // Knocks up to `knocks` times; true once the running instance took the request.
    QCoro::Task<bool> handOver(int knocks);

    QString m_endpoint;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace stelo
