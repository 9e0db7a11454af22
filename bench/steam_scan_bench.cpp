// The Steam scanner on a generated install of 2,000 app manifests in 4 libraries (half the
// games with cached artwork), with the page cache warm and dropped, and the VDF decoder on a
// 13.6 MB document. The scanner's log lines go to stdout: run with
// --benchmark_out=<file> --benchmark_out_format=console and stdout sent elsewhere.

#include "../app/tests/support/await.h"
#include "dimension/dimension.h"
#include "generated_steam.h"
#include "manager/local_apps/scanner/windows_steam_games.h"
#include "utils/vdf/vdf_decoder.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace stelo;
using namespace stelo::bench;

GeneratedSteam &install() {
    static GeneratedSteam steam;
    return steam;
}

void scanOnce(benchmark::State &state) {
    const QList<LocalApp> apps = test::await(WindowsSteamGames::getInstance().scanLocalApps());
    if (apps.size() != kLibraries * kManifestsPerLibrary) {
        state.SkipWithError("the scan did not find every game");
    }
}

void BM_SteamScanWarm(benchmark::State &state) {
    install();
    scanOnce(state);
    for (auto _ : state) {
        scanOnce(state);
    }
    state.SetItemsProcessed(state.iterations() * kLibraries * kManifestsPerLibrary);
}

void BM_SteamScanCold(benchmark::State &state) {
    bool wholeCache = true;
    for (auto _ : state) {
        state.PauseTiming();
        wholeCache = install().dropCaches() && wholeCache;
        state.ResumeTiming();
        scanOnce(state);
    }
    state.SetLabel(wholeCache ? "page, dentry and inode caches dropped"
                              : "file data evicted, directories cached");
    state.SetItemsProcessed(state.iterations() * kLibraries * kManifestsPerLibrary);
}

// A document shaped like Steam's larger files: many sections of short keyed values, some nested.
QString largeDocument(int sections) {
    QString text = QStringLiteral("\"appinfo\"\n{\n");
    for (int i = 0; i < sections; ++i) {
        text +=
            QStringLiteral(
                "\t\"%1\"\n\t{\n\t\t\"name\"\t\t\"Generated Game %1\"\n\t\t\"installdir\"\t\t\"Game %1\"\n"
                "\t\t\"path\"\t\t\"C:\\\\Games\\\\Library\\\\steamapps\\\\common\\\\Game %1\"\n"
                "\t\t\"size\"\t\t\"%2\"\n\t\t\"enabled\"\t\t\"true\"\n\t\t\"ratio\"\t\t\"0.75\"\n"
                "\t\t\"depots\"\n\t\t{\n\t\t\t\"%3\"\t\t\"1234567890123456789\"\n\t\t}\n"
                "\t\t// a comment line\n\t}\n")
                .arg(i)
                .arg(qint64(i) * 1048576)
                .arg(i + 1);
    }
    return text + QStringLiteral("}\n");
}

// Decoding alone: the decoded document is freed outside the timing.
void BM_VdfDecodeLarge(benchmark::State &state) {
    const QString document = largeDocument(static_cast<int>(state.range(0)));
    const VdfCodec codec;
    for (auto _ : state) {
        VdfMap decoded = codec.decode(document);
        benchmark::DoNotOptimize(decoded);
        state.PauseTiming();
        decoded = VdfMap();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * document.toUtf8().size());
}

// Decoding and freeing the decoded document, as a caller that reads one file pays.
void BM_VdfDecodeAndFreeLarge(benchmark::State &state) {
    const QString document = largeDocument(static_cast<int>(state.range(0)));
    const VdfCodec codec;
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec.decode(document));
    }
    state.SetBytesProcessed(state.iterations() * document.toUtf8().size());
}

BENCHMARK(BM_SteamScanWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteamScanCold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VdfDecodeLarge)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VdfDecodeAndFreeLarge)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The log lines' folder depends on the edition.
    stelo::Dimension::getInstance().initDimension();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
