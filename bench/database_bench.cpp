// The local database on the UI thread: storing a launcher scan (put all of LocalApp rows in one
// transaction), storing it again over the same rows, reading it back, and opening the file.

#include "../app/tests/support/await.h"
#include "manager/database/local_database.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace stelo;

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

void BM_PutAllNewLocalApps(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto database = test::await(LocalDatabase::open(databaseFile(dir)));
        auto apps = scannedApps(state.range(0));
        state.ResumeTiming();
        test::await(database->localApps().putAll(apps));
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PutAllStoredLocalApps(benchmark::State &state) {
    QTemporaryDir dir;
    auto database = test::await(LocalDatabase::open(databaseFile(dir)));
    const auto apps = scannedApps(state.range(0));
    test::await(database->localApps().putAll(apps));
    for (auto _ : state) {
        test::await(database->localApps().putAll(apps));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadAllLocalApps(benchmark::State &state) {
    QTemporaryDir dir;
    auto database = test::await(LocalDatabase::open(databaseFile(dir)));
    test::await(database->localApps().putAll(scannedApps(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(test::await(database->localApps().readAll()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Opening includes the page check that finds a damaged file.
void BM_OpenDatabase(benchmark::State &state) {
    QTemporaryDir dir;
    test::await(
        test::await(LocalDatabase::open(databaseFile(dir)))->localApps().putAll(scannedApps(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(test::await(LocalDatabase::open(databaseFile(dir))));
    }
}

BENCHMARK(BM_PutAllNewLocalApps)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutAllStoredLocalApps)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAllLocalApps)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDatabase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
