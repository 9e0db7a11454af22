// The Steam scanner on a generated install of 2,000 app manifests in 4 libraries (half the
// games with cached artwork), with the page cache warm and dropped, and the VDF decoder on a
// 13.6 MB document. Each is timed beside a baseline in the same iteration: the scan beside reading
// the same files with nothing else done, the decoder beside a plain byte scan of the same text.
// The scanner's log lines go to stdout: run with --benchmark_out=<file>
// --benchmark_out_format=console and stdout sent elsewhere.

#include "../app/tests/support/await.h"
#include "generated_steam.h"
#include "manager/local_apps/scanner/windows_steam_games.h"
#include "paired_timer.h"
#include "utils/vdf/vdf_decoder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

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

// The number of bytes in the file at path, read whole.
std::size_t readWhole(const std::filesystem::path &path) {
    static std::array<char, 65536> buffer;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    std::size_t total = 0;
    for (ssize_t n = 0; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return total;
}

// The scan's files read with nothing else done: the registry file, the library list and every
// manifest read whole, and every folder the scan looks into listed. The number of bytes read.
std::size_t rawRead() {
    namespace fs = std::filesystem;
    const fs::path root = install().root().toStdString();
    const fs::path steam = root / "drive_c/Program Files (x86)/Steam";
    std::size_t bytes = readWhole(root / "user.reg") + readWhole(steam / "steamapps/libraryfolders.vdf");
    std::size_t entries = 0;
    for (int library = 0; library < kLibraries; ++library) {
        const fs::path folder =
            library == 0 ? steam : root / ("drive_c/Games/Library" + std::to_string(library));
        for (const fs::directory_entry &entry : fs::directory_iterator(folder / "steamapps")) {
            if (entry.path().extension() == ".acf") {
                bytes += readWhole(entry.path());
            }
        }
        entries += static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder / "steamapps/common"), fs::directory_iterator()));
    }
    entries += static_cast<std::size_t>(
        std::distance(fs::directory_iterator(steam / "appcache/librarycache"), fs::directory_iterator()));
    return bytes + entries;
}

void BM_SteamScanWarm(benchmark::State &state) {
    install();
    scanOnce(state);
    PairedTimer timer(state);
    for (auto _ : state) {
        timer.work([&] { scanOnce(state); });
        timer.baseline([] { benchmark::DoNotOptimize(rawRead()); });
    }
    state.SetItemsProcessed(state.iterations() * kLibraries * kManifestsPerLibrary);
}

void BM_SteamScanCold(benchmark::State &state) {
    bool wholeCache = true;
    PairedTimer timer(state);
    for (auto _ : state) {
        wholeCache = install().dropCaches() && wholeCache;
        timer.work([&] { scanOnce(state); });
        wholeCache = install().dropCaches() && wholeCache;
        timer.baseline([] { benchmark::DoNotOptimize(rawRead()); });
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

// A plain pass over the same text's bytes: the quotes and braces a tokenizer would find.
std::size_t byteScan(const QByteArray &text) {
    std::size_t marks = 0;
    for (const char c : text) {
        marks += c == '"' || c == '{' || c == '}' ? 1 : 0;
    }
    return marks;
}

// Decoding alone: the decoded document is freed outside the timing.
void BM_VdfDecodeLarge(benchmark::State &state) {
    const QString document = largeDocument(static_cast<int>(state.range(0)));
    const QByteArray bytes = document.toUtf8();
    const VdfCodec codec;
    PairedTimer timer(state);
    for (auto _ : state) {
        VdfMap decoded;
        timer.work([&] { decoded = codec.decode(document); });
        decoded = VdfMap();
        timer.baseline([&] { benchmark::DoNotOptimize(byteScan(bytes)); });
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Decoding and freeing the decoded document, as a caller that reads one file pays.
void BM_VdfDecodeAndFreeLarge(benchmark::State &state) {
    const QString document = largeDocument(static_cast<int>(state.range(0)));
    const QByteArray bytes = document.toUtf8();
    const VdfCodec codec;
    PairedTimer timer(state);
    for (auto _ : state) {
        timer.work([&] { benchmark::DoNotOptimize(codec.decode(document)); });
        timer.baseline([&] { benchmark::DoNotOptimize(byteScan(bytes)); });
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

BENCHMARK(BM_SteamScanWarm)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_SteamScanCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_VdfDecodeLarge)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_VdfDecodeAndFreeLarge)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
} // namespace
