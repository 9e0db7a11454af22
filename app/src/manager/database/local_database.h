#pragma once

// The open local database: one SQLite file holding the three collections. Opened on the UI
// thread and used only there, for the life of the process.

#include "manager/database/collection.h"
#include "manager/database/local_app_collection.h"
#include "utils/struct/stelo_game_dao.h"
#include "utils/struct/windows_3d_media.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace stelo {

class LocalDatabase {
public:
    // Opens the file, creating it or bringing its schema up to date. A file that SQLite finds
    // damaged is moved aside under a timestamped name and a fresh database takes its place, so
    // that the application keeps working. Other failures throw DatabaseError.
    static std::unique_ptr<LocalDatabase> open(const QString &filePath);

    LocalDatabase(const LocalDatabase &) = delete;
    LocalDatabase &operator=(const LocalDatabase &) = delete;
    ~LocalDatabase();

    LocalAppCollection &localApps() { return *m_localApps; }
    Collection<SteloGameDao> &steloGameDaos() { return *m_steloGameDaos; }
    Collection<Windows3DMedia> &windows3DMedias() { return *m_windows3DMedias; }

    // The largest size the file may grow to.
    static constexpr qint64 kMaxSizeBytes = 1024LL * 1024 * 1024;

private:
    explicit LocalDatabase(const QString &filePath);

    // Closes and unregisters the Qt connection, also when opening fails half-way.
    struct Connection {
        explicit Connection(const QString &filePath);
        Connection(const Connection &) = delete;
        Connection &operator=(const Connection &) = delete;
        ~Connection();

        QString name;
        QSqlDatabase database;
    };

    Connection m_connection;
    std::unique_ptr<LocalAppCollection> m_localApps;
    std::unique_ptr<Collection<SteloGameDao>> m_steloGameDaos;
    std::unique_ptr<Collection<Windows3DMedia>> m_windows3DMedias;
};

} // namespace stelo
