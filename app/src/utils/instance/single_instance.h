#pragma once

// One running application per data folder, whatever session started it. The first start holds
// the lock file in the data folder itself for its whole life, listens in the user's runtime folder
// (mode 0700) and notes that socket in the lock file, since a start from another session has
// another runtime folder. A later start finds the lock held, reads the note, asks the running one
// to show its window and ends once it answers that it did, having written nothing into the
// folder. A lock left by a crash goes with its process.

#include "win32/file_lock.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <optional>

namespace stelo {

enum class InstanceClaim {
    // This process is the one that runs; it listens for later starts.
    first,
    // A running instance showed its window on this process's request: this process ends.
    handedOver,
    // A live process holds the lock but did not answer in time: this process ends too, rather
    // than run beside it on the same files.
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
    // The application quits: later starts find nobody to hand over to and wait for the lock,
    // which goes with this process.
    void stopListening();

signals:
    // A later start asked for the window; it is told so once the handlers have run.
    void showRequested();

private:
    enum class Knock {
        // The running instance showed its window.
        answered,
        // Nobody listens there, or the connection closed without an answer (an instance that quits).
        unreachable,
        // Connected, but no answer came in time.
        silent,
    };

    // The socket this process listens on: the runtime folder and a name made of the folder's
    // hash. Empty when the user has no private runtime folder.
    static QString endpointFor(const QString &dataFolder);
    QString lockPath() const;
    QString notedEndpoint() const;
    QCoro::Task<InstanceClaim> becomeFirst(QDeadlineTimer deadline);
    static QCoro::Task<Knock> knock(QString endpoint, QDeadlineTimer deadline);
    void listen();
    void readRequest(QLocalSocket *socket);

    QString m_dataFolder;
    QString m_endpoint;
    std::optional<win32::FileLock> m_lock;
    QLocalServer m_server;
};

} // namespace stelo
