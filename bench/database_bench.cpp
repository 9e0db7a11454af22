// The local database on the UI thread: storing a launcher scan (put all of LocalApp rows in one
// transaction), storing it again over the same rows, reading it back, and opening the file. Each
// is timed beside SQLite's own shell (the sqlite3 program) doing the same to a file of the same
// schema: the same inserts in one transaction, the same select, the same page check.

#include "../app/tests/support/await.h"
#include "manager/database/local_database.h"
#include "manager/database/record_schemas.h"
#include "paired_timer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace stelo;
using stelo::bench::PairedTimer;

QList<std::shared_ptr<LocalApp>> scannedApps(qsizetype count) {
    QList<std::shared_ptr<LocalApp>> apps;
    apps.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString appId = QString::number(100000 + i);
        auto app = std::make_shared<LocalApp>(appId, QStringLiteral("Game number %1").arg(i),
                                              QStringLiteral("1.0.%1").arg(i));
        app->select = true;
        app->newInstalled = true;
        app->addTimeMillis = 1700000000000 + i;
        app->platformType = 3;
        app->installPath =
            QStringLiteral("/prefix/drive_c/Program Files (x86)/Steam/steamapps/common/Game %1").arg(i);
        app->launchCmd = QStringLiteral("steam://rungameid/") + appId;
        app->imageUri =
            QStringLiteral("/prefix/drive_c/Steam/appcache/librarycache/%1_library_600x900.jpg").arg(appId);
        app->bgImageUri =
            QStringLiteral("/prefix/drive_c/Steam/appcache/librarycache/%1_library_hero.jpg").arg(appId);
        app->headerImageUri =
            QStringLiteral("/prefix/drive_c/Steam/appcache/librarycache/%1_header.jpg").arg(appId);
        app->iconPath = QStringLiteral("/prefix/drive_c/users/me/Documents/Stelo/icons/%1.png").arg(appId);
        app->smallIcon = false;
        apps.append(std::move(app));
    }
    return apps;
}

QString databaseFile(const QTemporaryDir &dir) {
    return dir.path() + QStringLiteral("/default.sqlite");
}

QString sqlLiteral(const QVariant &value) {
    if (value.isNull()) {
        return QStringLiteral("NULL");
    }
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    return value.toString();
}

// The collection's inserts as a script for the shell: the same columns and values, one
// transaction, the connection set up as the application sets up its own.
QByteArray insertScript(const QList<std::shared_ptr<LocalApp>> &apps) {
    const auto columns = localAppColumns();
    QStringList names;
    for (const auto &column : columns) {
        names.append(QLatin1Char('"') + column.name + QLatin1Char('"'));
    }
    const QString insert =
        QStringLiteral("INSERT OR REPLACE INTO \"LocalApp\" (%1) VALUES (").arg(names.join(u','));
    QString script = QStringLiteral("PRAGMA synchronous = NORMAL;\nBEGIN;\n");
    for (const auto &app : apps) {
        QStringList values;
        for (const auto &column : columns) {
            values.append(sqlLiteral(column.write(*app)));
        }
        script += insert + values.join(u',') + QStringLiteral(");\n");
    }
    return (script + QStringLiteral("COMMIT;\n")).toUtf8();
}

// The sqlite3 program run on file with script on its standard input.
void runShell(benchmark::State &state, const QString &file, const QString &scriptFile) {
    QProcess shell;
    shell.setStandardInputFile(scriptFile);
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
        state.SkipWithError("the sqlite3 program failed");
    }
}

// A script file in dir.
QString writeScript(const QTemporaryDir &dir, const QString &name, const QByteArray &script) {
    const QString path = dir.path() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

// An empty database file of the application's schema.
QString emptyDatabase(const QTemporaryDir &dir, const QString &name) {
    const QString file = dir.path() + QLatin1Char('/') + name;
    test::await(LocalDatabase::open(file));
    return file;
}

void BM_PutAllNewLocalApps(benchmark::State &state) {
    const QTemporaryDir scripts;
    const auto apps = scannedApps(state.range(0));
    const QString script = writeScript(scripts, QStringLiteral("insert.sql"), insertScript(apps));
    PairedTimer timer(state);
    for (auto _ : state) {
        const QTemporaryDir dir;
        auto database = test::await(LocalDatabase::open(databaseFile(dir)));
        const auto records = scannedApps(state.range(0));
        timer.work([&] { test::await(database->localApps().putAll(records)); });
        database.reset();
        const QString shellFile = emptyDatabase(dir, QStringLiteral("shell.sqlite"));
        timer.baseline([&] { runShell(state, shellFile, script); });
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PutAllStoredLocalApps(benchmark::State &state) {
    const QTemporaryDir dir;
    auto database = test::await(LocalDatabase::open(databaseFile(dir)));
    const auto apps = scannedApps(state.range(0));
    test::await(database->localApps().putAll(apps));
    const QString script = writeScript(dir, QStringLiteral("insert.sql"), insertScript(apps));
    const QString shellFile = emptyDatabase(dir, QStringLiteral("shell.sqlite"));
    runShell(state, shellFile, script);
    PairedTimer timer(state);
    for (auto _ : state) {
        timer.work([&] { test::await(database->localApps().putAll(apps)); });
        timer.baseline([&] { runShell(state, shellFile, script); });
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadAllLocalApps(benchmark::State &state) {
    const QTemporaryDir dir;
    auto database = test::await(LocalDatabase::open(databaseFile(dir)));
    test::await(database->localApps().putAll(scannedApps(state.range(0))));
    const QString script = writeScript(dir, QStringLiteral("select.sql"), "SELECT * FROM \"LocalApp\";\n");
    PairedTimer timer(state);
    for (auto _ : state) {
        timer.work([&] { benchmark::DoNotOptimize(test::await(database->localApps().readAll())); });
        timer.baseline([&] { runShell(state, databaseFile(dir), script); });
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Opening includes the page check that finds a damaged file.
void BM_OpenDatabase(benchmark::State &state) {
    const QTemporaryDir dir;
    test::await(
        test::await(LocalDatabase::open(databaseFile(dir)))->localApps().putAll(scannedApps(state.range(0))));
    const QString script = writeScript(dir, QStringLiteral("check.sql"), "PRAGMA quick_check(10);\n");
    PairedTimer timer(state);
    for (auto _ : state) {
        timer.work([&] { benchmark::DoNotOptimize(test::await(LocalDatabase::open(databaseFile(dir)))); });
        timer.baseline([&] { runShell(state, databaseFile(dir), script); });
    }
}

BENCHMARK(BM_PutAllNewLocalApps)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2);
BENCHMARK(BM_PutAllStoredLocalApps)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2);
BENCHMARK(BM_ReadAllLocalApps)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2);
BENCHMARK(BM_OpenDatabase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

} // namespace
