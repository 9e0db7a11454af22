#pragma once

// The open local database: one SQLite file holding the three collections. Its connection lives
// on the database thread; the collections are used from the UI thread and await their work.

#include "manager/database/collection.h"
#include "manager/database/database_thread.h"
#include "manager/database/local_app_collection.h"
#include "manager/database/sqlite_connection.h"
#include "utils/struct/stelo_game_dao.h"
#include "utils/struct/windows_3d_media.h"

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace stelo {

class LocalDatabase {
public:
    // Opens the file, creating it or bringing its schema up to date. A file that SQLite finds
    // damaged, or whose tables match no schema version, is moved aside under a timestamped name
    // and a fresh database takes its place, so that the application keeps working. Other
    // failures throw DatabaseError.
    static QCoro::Task<std::unique_ptr<LocalDatabase>> open(QString filePath);

    // A database whose file is not open yet; openFile opens it. An owner that must be able to
    // close the database while the open is under way makes it so.
    LocalDatabase();
    LocalDatabase(const LocalDatabase &) = delete;
    LocalDatabase &operator=(const LocalDatabase &) = delete;
    // Closes the connection on the database thread, after the work already started.
    ~LocalDatabase();

    // Ends the database as the application ends, after the work already started: on the
    // database thread, the write-ahead log is copied into the file and emptied, and the
    // connection closed. Waits at most bound: false when the close had not run by then (it still
    // runs in its turn). Work started later fails with a DatabaseError.
    bool close(std::chrono::milliseconds bound);

    // What open does, on a database made beforehand; fails as open does. A close started while
    // the open is under way runs after it.
    QCoro::Task<> openFile(QString filePath);

    LocalAppCollection &localApps() { return *m_localApps; }
    // Where work on the connection itself runs (its settings, maintenance).
    DatabaseThread &thread() { return m_thread; }
    Collection<SteloGameDao> &steloGameDaos() { return *m_steloGameDaos; }
    Collection<Windows3DMedia> &windows3DMedias() { return *m_windows3DMedias; }

    // The largest size the file may grow to.
    static constexpr qint64 kMaxSizeBytes = 1024LL * 1024 * 1024;

private:
    // On the database thread: opens the file (moving a damaged one aside) and builds the
    // collections.
    void openOnDatabaseThread(const QString &filePath);
    void connect(const QString &filePath);
    // On the database thread: the checkpoint and the close.
    void closeOnDatabaseThread();

    // Declared first, so that it is destroyed last: its jobs may still use the collections.
    DatabaseThread m_thread;
    std::unique_ptr<SqliteConnection> m_connection;
    std::unique_ptr<LocalAppCollection> m_localApps;
    std::unique_ptr<Collection<SteloGameDao>> m_steloGameDaos;
    std::unique_ptr<Collection<Windows3DMedia>> m_windows3DMedias;
};

} // namespace stelo
