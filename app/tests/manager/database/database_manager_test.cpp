#include "dimension/dimension.h"
#include "manager/database/database_error.h"
#include "manager/database/database_test_kit.h"
#include "manager/database/record_schemas.h"
#include "manager/database/schema_migrations.h"
#include "utils/windows/windows_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace stelo {
namespace {

using test::await;

QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes) {
        byte = static_cast<char>(generator.bounded(256));
    }
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <typename Record> QStringList columnNames(const QList<RecordColumn<Record>> &columns) {
    QStringList names{QStringLiteral("id")};
    for (const auto &column : columns) {
        names.append(column.name);
    }
    return names;
}

class DatabaseManagerTest : public test::DatabaseTest {
protected:
    QStringList damagedFiles() const {
        return QDir(folder()).entryList({QStringLiteral("default.damaged-*")}, QDir::Files, QDir::Name);
    }

    // The database can be written and read: the start-up left a working database behind.
    void expectWorking() {
        auto app = std::make_shared<LocalApp>(QStringLiteral("1"), QStringLiteral("n"), QStringLiteral("v"));
        await(db().localApps().put(app));
        EXPECT_EQ(await(db().localApps().readAll()).size(), 1);
    }
};

TEST_F(DatabaseManagerTest, StartUpBuildsTheSchemaFromNothingOrAnEmptyFile) {
    for (const bool emptyFileFirst : {false, true}) {
        SCOPED_TRACE(emptyFileFirst ? "empty file" : "no file");
        close();
        QDir(folder()).removeRecursively();
        if (emptyFileFirst) {
            ASSERT_TRUE(QDir().mkpath(folder()));
            ASSERT_TRUE(writeFile(file(), {}));
        }
        open();
        expectWorking();
        close();

        test::RawSqlite raw(file());
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), latestSchemaVersion());
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        const struct {
            QString table;
            QStringList columns;
            QString uniqueIndex;
        } tables[] = {
            {QStringLiteral("LocalApp"), columnNames(localAppColumns()), QStringLiteral("appId")},
            {QStringLiteral("SteloGameDao"), columnNames(steloGameDaoColumns()), QStringLiteral("gameId")},
            {QStringLiteral("Windows3DMedia"), columnNames(windows3DMediaColumns()), QString()},
        };
        for (const auto &t : tables) {
            QStringList columns;
            for (const auto &row :
                 raw.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {t.table})) {
                columns.append(row.value(0).toString());
            }
            EXPECT_EQ(columns, t.columns) << t.table.toStdString();
            EXPECT_TRUE(raw.value(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = ?"), {t.table})
                            .toString()
                            .contains(QStringLiteral("AUTOINCREMENT")));
            const auto indexes = raw.rows(
                QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?) WHERE origin = 'c'"),
                {t.table});
            if (t.uniqueIndex.isEmpty()) {
                EXPECT_TRUE(indexes.isEmpty());
                continue;
            }
            ASSERT_EQ(indexes.size(), 1);
            EXPECT_EQ(indexes[0][0].toString(), t.uniqueIndex);
            EXPECT_EQ(indexes[0][1].toInt(), 1);
            EXPECT_EQ(raw.value(QStringLiteral("SELECT name FROM pragma_index_info(?)"), {t.uniqueIndex})
                          .toString(),
                      t.uniqueIndex);
        }
        EXPECT_TRUE(damagedFiles().isEmpty());
    }
}

TEST_F(DatabaseManagerTest, TheConnectionRelaxesDurabilityAndCapsTheSize) {
    // The manager's connection is the one its opening adds (the application's own manager, which
    // another test may have started, keeps its connection); these settings live on it, not in the
    // file, and it can only be used on its own thread.
    const QStringList before = QSqlDatabase::connectionNames();
    open();
    QStringList names = QSqlDatabase::connectionNames();
    names.removeIf([&](const QString &name) { return before.contains(name); });
    ASSERT_EQ(names.size(), 1);
    auto readSettings = [name = names.first()] {
        QSqlQuery query(QSqlDatabase::database(name, false));
        if (!query.exec(QStringLiteral(
                "SELECT * FROM pragma_synchronous, pragma_page_size, pragma_max_page_count")) ||
            !query.next()) {
            return QVariantList();
        }
        return QVariantList{query.value(0), query.value(1), query.value(2)};
    };
    const QVariantList settings = await(db().thread().run(std::move(readSettings)));
    ASSERT_EQ(settings.size(), 3);
    EXPECT_EQ(settings.at(0).toInt(), 1); // NORMAL
    EXPECT_EQ(settings.at(1).toLongLong() * settings.at(2).toLongLong(), 1024LL * 1024 * 1024);
}

TEST_F(DatabaseManagerTest, AFileFromANewerBuildIsUsedAsItIs) {
    open();
    close();
    test::RawSqlite(file()).exec(QStringLiteral("PRAGMA user_version = 99"));
    open();
    expectWorking();
    close();
    EXPECT_EQ(test::RawSqlite(file()).value(QStringLiteral("PRAGMA user_version")).toInt(), 99);
    EXPECT_TRUE(damagedFiles().isEmpty());
}

TEST_F(DatabaseManagerTest, ADamagedFileIsMovedAsideAndAFreshDatabaseOpens) {
    enum class Damage { RandomBytes, FewRandomBytes, BrokenPages };
    for (const Damage damage : {Damage::RandomBytes, Damage::FewRandomBytes, Damage::BrokenPages}) {
        SCOPED_TRACE(static_cast<int>(damage));
        close();
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        QByteArray bytes;
        switch (damage) {
        case Damage::RandomBytes:
            bytes = randomBytes(64 * 1024, 1);
            break;
        case Damage::FewRandomBytes:
            bytes = randomBytes(50, 2);
            break;
        case Damage::BrokenPages: {
            open();
            QList<std::shared_ptr<LocalApp>> apps;
            for (int i = 0; i < 500; ++i) {
                apps.append(
                    std::make_shared<LocalApp>(QString::number(i), QString(200, QLatin1Char('x')), "1"));
            }
            await(db().localApps().putAll(apps));
            close();
            bytes = readFile(file());
            ASSERT_GT(bytes.size(), 16 * 4096);
            // The header page stays sound; the tables' pages become noise.
            bytes.replace(2 * 4096, 8 * 4096, randomBytes(8 * 4096, 3));
            break;
        }
        }
        ASSERT_TRUE(writeFile(file(), bytes));

        open();
        expectWorking();
        const QStringList aside = damagedFiles();
        ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
        EXPECT_TRUE(aside[0].endsWith(QStringLiteral(".sqlite"))) << aside[0].toStdString();
        EXPECT_EQ(readFile(folder() + QLatin1Char('/') + aside[0]), bytes);
    }
}

// A zeroed version in the header makes the first migration meet its own tables. Tables that are
// the ones a version makes keep the file and its rows, with that version written back.
TEST_F(DatabaseManagerTest, AVersionLostFromTheHeaderIsTakenFromTheTables) {
    open();
    expectWorking();
    close();
    test::RawSqlite(file()).exec(QStringLiteral("PRAGMA user_version = 0"));

    open();
    const auto apps = await(db().localApps().readAll());
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0]->appId, QStringLiteral("1"));
    close();
    EXPECT_EQ(test::RawSqlite(file()).value(QStringLiteral("PRAGMA user_version")).toInt(),
              latestSchemaVersion());
    EXPECT_TRUE(damagedFiles().isEmpty());
}

// Tables that no version makes refuse the migration: the file is set aside whole, as damage is,
// and a fresh database takes its place.
TEST_F(DatabaseManagerTest, TablesThatMatchNoVersionAreSetAsideAndAFreshDatabaseOpens) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    {
        test::RawSqlite raw(file());
        raw.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        raw.exec(QStringLiteral(R"(CREATE TABLE "LocalApp" ("id" INTEGER PRIMARY KEY, "appId" TEXT))"));
        raw.exec(QStringLiteral(R"(INSERT INTO "LocalApp" ("appId") VALUES ('kept'))"));
    }
    const QByteArray bytes = readFile(file());

    open();
    expectWorking();
    const QStringList aside = damagedFiles();
    ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
    EXPECT_EQ(readFile(folder() + QLatin1Char('/') + aside[0]), bytes);
}

TEST_F(DatabaseManagerTest, AFailureThatIsNoDamageLeavesTheFileAloneAndTheDatabaseUnset) {
    DatabaseManager unstarted(folder());
    EXPECT_THROW(unstarted.database(), std::logic_error);

    // The database's place is taken by a folder: opening fails, and nothing is moved.
    ASSERT_TRUE(QDir().mkpath(file()));
    m_manager = std::make_unique<DatabaseManager>(folder());
    EXPECT_TRUE(await(m_manager->init()));
    EXPECT_TRUE(m_manager->dataReady());
    EXPECT_THROW(m_manager->database(), std::logic_error);
    EXPECT_TRUE(QFileInfo(file()).isDir());
    EXPECT_TRUE(damagedFiles().isEmpty());
}

// The application's end: the writes already started are committed, the log is emptied into the
// file, and work started later fails rather than reaching a closed connection.
TEST_F(DatabaseManagerTest, TheCloseFinishesTheWritesStartedAndLeavesThemInTheFileAlone) {
    open();
    constexpr int kWrites = 20;
    // Started, not awaited: the close is queued behind them.
    std::vector<QCoro::Task<qint64>> writes;
    for (int i = 0; i < kWrites; ++i) {
        writes.push_back(db().localApps().put(
            std::make_shared<LocalApp>(QString::number(i), QStringLiteral("n"), QStringLiteral("v"))));
    }
    ASSERT_TRUE(m_manager->close(std::chrono::minutes(1)));

    const QFileInfo log(file() + QStringLiteral("-wal"));
    EXPECT_TRUE(!log.exists() || log.size() == 0) << log.size() << " bytes left in the log";
    const QTemporaryDir away;
    const QString alone = away.filePath(DatabaseManager::fileName());
    ASSERT_TRUE(QFile::copy(file(), alone));
    EXPECT_EQ(test::RawSqlite(alone).value(QStringLiteral("SELECT count(*) FROM \"LocalApp\"")).toInt(),
              kWrites);
    for (QCoro::Task<qint64> &write : writes) {
        EXPECT_GT(await(std::move(write)), 0);
    }
    EXPECT_THROW(await(db().localApps().readAll()), DatabaseError);
    EXPECT_TRUE(m_manager->close(std::chrono::minutes(1))) << "a second close finds nothing to do";
}

// A quit that comes while the start-up opens the database: the close waits for the open, so the
// database thread no longer works when the process ends, and the file is left closed.
TEST_F(DatabaseManagerTest, ACloseDuringTheOpenWaitsForItAndLeavesTheFileClosed) {
    m_manager = std::make_unique<DatabaseManager>(folder());
    // Started, not awaited: the open is queued on the database thread when the close comes.
    QCoro::Task<bool> init = m_manager->init();
    ASSERT_TRUE(m_manager->close(std::chrono::minutes(1)));

    const QFileInfo log(file() + QStringLiteral("-wal"));
    EXPECT_TRUE(!log.exists() || log.size() == 0) << log.size() << " bytes left in the log";
    EXPECT_EQ(test::RawSqlite(file()).value(QStringLiteral("PRAGMA user_version")).toInt(),
              latestSchemaVersion());
    EXPECT_TRUE(await(std::move(init)));
    EXPECT_THROW(await(db().localApps().readAll()), DatabaseError);
}

TEST_F(DatabaseManagerTest, TheApplicationsDatabaseIsDefaultSqliteInTheApplicationSupportFolder) {
    Dimension::getInstance().initDimension();
    DatabaseManager &manager = DatabaseManager::getInstance();
    EXPECT_EQ(&manager, &DatabaseManager::getInstance());
    EXPECT_THROW(manager.database(), std::logic_error);
    EXPECT_TRUE(await(manager.init()));
    EXPECT_TRUE(await(manager.database().localApps().readAll()).isEmpty());
    EXPECT_TRUE(
        QFileInfo::exists(WindowsUtils::getApplicationSupportDir() + QStringLiteral("/default.sqlite")));
}

} // namespace
} // namespace stelo
