// The Steam scanner on a generated install of 2,000 app manifests in 4 libraries (half the
// games with cached artwork), with the page cache warm and dropped, and the VDF decoder on a
// 13.6 MB document. The scanner's log lines go to stdout: run with
// --benchmark_out=<file> --benchmark_out_format=console and stdout sent elsewhere.

#include "../app/tests/support/await.h"
#include "dimension/dimension.h"
#include "manager/local_apps/scanner/windows_steam_games.h"
#include "utils/vdf/vdf_decoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

using namespace stelo;

constexpr int kLibraries = 4;
constexpr int kManifestsPerLibrary = 500;

void writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(content);
}

QByteArray manifest(int appId, const QString &name) {
    return QStringLiteral(
               "\"AppState\"\n{\n\t\"appid\"\t\t\"%1\"\n\t\"universe\"\t\t\"1\"\n"
               "\t\"LauncherPath\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\\\\steam.exe\"\n"
               "\t\"name\"\t\t\"%2\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"%2\"\n"
               "\t\"LastUpdated\"\t\t\"1700000000\"\n\t\"SizeOnDisk\"\t\t\"1843200000\"\n"
               "\t\"buildid\"\t\t\"12345678\"\n\t\"InstalledDepots\"\n\t{\n\t\t\"%3\"\n\t\t{\n"
               "\t\t\t\"manifest\"\t\t\"1234567890123456789\"\n\t\t\t\"size\"\t\t\"1843200000\"\n\t\t}\n"
               "\t}\n\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}\n}\n")
        .arg(appId)
        .arg(name)
        .arg(appId + 1)
        .toUtf8();
}

// A prefix with Steam in C:\Program Files (x86)\Steam and libraries in C:\Games\Library<n>.
class GeneratedSteam {
public:
    GeneratedSteam() {
        qputenv("WINEPREFIX", m_dir.path().toUtf8());
        const QString steam = m_dir.path() + QStringLiteral("/drive_c/Program Files (x86)/Steam");
        writeFile(m_dir.path() + QStringLiteral("/user.reg"),
                  "WINE REGISTRY Version 2\n\n[Software\\\\Valve\\\\Steam] 1700000000\n"
                  "\"SteamExe\"=\"c:/program files (x86)/steam/steam.exe\"\n"
                  "\"SteamPath\"=\"c:/program files (x86)/steam\"\n");
        writeFile(steam + QStringLiteral("/steam.exe"), "MZ");
        QByteArray folders = "\"libraryfolders\"\n{\n";
        for (int library = 0; library < kLibraries; ++library) {
            const QString windowsPath = library == 0
                                            ? QStringLiteral("C:\\\\Program Files (x86)\\\\Steam")
                                            : QStringLiteral("C:\\\\Games\\\\Library%1").arg(library);
            const QString hostPath =
                library == 0 ? steam : m_dir.path() + QStringLiteral("/drive_c/Games/Library%1").arg(library);
            folders += QStringLiteral("\t\"%1\"\n\t{\n\t\t\"path\"\t\t\"%2\"\n\t\t\"label\"\t\t\"\"\n\t}\n")
                           .arg(library)
                           .arg(windowsPath)
                           .toUtf8();
            for (int i = 0; i < kManifestsPerLibrary; ++i) {
                const int appId = 100000 + library * kManifestsPerLibrary + i;
                const QString name = QStringLiteral("Generated Game %1").arg(appId);
                writeFile(hostPath + QStringLiteral("/steamapps/appmanifest_%1.acf").arg(appId),
                          manifest(appId, name));
                QDir().mkpath(hostPath + QStringLiteral("/steamapps/common/") + name);
                if (appId % 2 == 0) {
                    for (const char *suffix :
                         {"_library_600x900.jpg", "_library_hero.jpg", "_header.jpg", "_icon.jpg"}) {
                        writeFile(steam + QStringLiteral("/appcache/librarycache/%1%2")
                                              .arg(appId)
                                              .arg(QLatin1String(suffix)),
                                  "jpg");
                    }
                }
            }
        }
        writeFile(steam + QStringLiteral("/steamapps/libraryfolders.vdf"), folders + "}\n");
    }

    // Evicts the install from the page cache: the whole cache when the process may drop it,
    // else the files' data (directory entries stay cached). True for the whole cache.
    bool dropCaches() const {
        sync();
        QFile control(QStringLiteral("/proc/sys/vm/drop_caches"));
        if (control.open(QIODevice::WriteOnly) && control.write("3\n") == 2) {
            return true;
        }
        QDirIterator files(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const int fd = ::open(QFile::encodeName(files.next()).constData(), O_RDONLY);
            if (fd >= 0) {
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ::close(fd);
            }
        }
        return false;
    }

private:
    QTemporaryDir m_dir;
};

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
