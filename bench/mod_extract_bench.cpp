// Placing a mod: a generated archive of 100 KB-class files (half random bytes, half text, as
// DLLs, textures and shaders are) unpacked into a temporary game folder, against the `unzip`
// program on the same archive in the same run. The page cache is warm for both. Peak memory is
// the growth of the process's high-water mark during the unpack (our side) and the child's
// maximum resident size (unzip), for archives of 500 and 2,000 files.
// Taking a mod out again: a mod of 1,000 and 4,000 folders (one shader each) removed from a game
// folder, against `rm -r` of the same folders; and a mod placed over 500 and 2,000 of the user's
// own files and taken out, the user's files moved aside and back, against `mv` moving the same
// files into a folder and back.
// The unpacker's log lines go to stdout: run with --benchmark_out=<file>
// --benchmark_out_format=console and stdout sent elsewhere.

#include "manager/mod/mod_extractor.h"
#include "manager/mod/mod_placement.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <map>
#include <memory>

namespace {

// Each generated file is 88 KiB of random bytes followed by at least 56 KiB of shader-like text
// lines, about 144 KiB in all, so half of each entry resists compression and half compresses well.
constexpr int kRandomBytes = 88 * 1024;
constexpr int kTextBytes = 56 * 1024;

// Fills the first kRandomBytes from the caller's generator, so generators with the same seed give
// the same bytes. It then appends whole text lines until the size reaches kRandomBytes +
// kTextBytes, so the last line can run past that total by up to one line.
QByteArray fileContent(QRandomGenerator &random) {
    QByteArray bytes(kRandomBytes, '\0');
    for (char &byte : bytes) {
        byte = static_cast<char>(random.bounded(256));
    }
    while (bytes.size() < kRandomBytes + kTextBytes) {
        bytes += "uniform float Depth" + QByteArray::number(random.bounded(1000)) +
                 " < ui_type = \"slider\"; >;\n";
    }
    return bytes;
}

// One archive per file count, made once per run.
class GeneratedArchive {
public:
    // Names put a hundred entries in each folder, e.g. index 250 becomes
    // reshade-shaders/Pack2/File250.fx. Any failure to create or write an entry aborts the process
    // through qFatal, so no benchmark runs over a partial archive.
    explicit GeneratedArchive(int files) {
        m_path = m_dir.filePath(QStringLiteral("mod"));
        QuaZip zip(m_path);
        if (!zip.open(QuaZip::mdCreate)) {
            qFatal("cannot create %s", qPrintable(m_path));
        }
        // Seeding with the file count makes the archive's bytes depend only on that count, so
        // every run with the same argument unpacks the same contents.
        QRandomGenerator random(files);
        for (int index = 0; index < files; ++index) {
            const QString name =
                QStringLiteral("reshade-shaders/Pack%1/File%2.fx").arg(index / 100).arg(index);
            QuaZipFile file(&zip);
            const QByteArray content = fileContent(random);
            if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) ||
                file.write(content) != content.size()) {
                qFatal("cannot write %s", qPrintable(name));
            }
            file.close();
        }
        zip.close();
    }

    const QString &path() const { return m_path; }
    // Reads the archive's size on disk at each call; the benchmarks use it for bytes processed and
    // for the label.
    qint64 size() const { return QFileInfo(m_path).size(); }

    // Caches one archive per count in a function-local static map, so BM_PlaceModFiles and
    // BM_UnzipProgram with the same argument share one archive and build it once. operator[]
    // inserts an empty pointer on the first lookup, which the null check then fills; archives and
    // their folders live until static destruction at exit.
    static GeneratedArchive &of(int files) {
        static std::map<int, std::unique_ptr<GeneratedArchive>> archives;
        auto &archive = archives[files];
        if (!archive) {
            archive = std::make_unique<GeneratedArchive>(files);
        }
        return *archive;
    }

private:
    // Owns the folder the zip is written into, so destroying the object deletes the archive with
    // it.
    QTemporaryDir m_dir;
    QString m_path;
};

// Returns the first number after key on the matching line of /proc/self/status, whose sizes are in
// kB, e.g. "VmRSS:    12345 kB" yields 12345. Returns 0 when the file cannot be opened or no line
// starts with key.
qint64 statusKilobytes(const QByteArray &key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

// Sets the high-water mark back to the current resident size.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// Times only the unpack into a fresh game folder; making the folder, resetting the peak and
// reading the resident size happen with timing paused. peakGrowth keeps the largest VmHWM minus
// the prior VmRSS over all iterations, e.g. 80,000 kB before and a 95,000 kB peak give 15,000 kB,
// reported as about 14.6 MB.
void BM_PlaceModFiles(benchmark::State &state) {
    const GeneratedArchive &archive = GeneratedArchive::of(static_cast<int>(state.range(0)));
    qint64 peakGrowth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir game;
        // The reset must come before the VmRSS read, so the later VmHWM reflects this iteration's
        // unpack and not a peak from building the archive or an earlier iteration.
        resetPeak();
        const qint64 before = statusKilobytes("VmRSS:");
        state.ResumeTiming();
        // A non-empty return from the extractor counts as failure, and the benchmark stops with an
        // error instead of timing a partial placement.
        if (!stelo::extractModFilesIsolate(archive.path(), {game.path()}).isEmpty()) {
            state.SkipWithError("the archive was not placed");
            break;
        }
        state.PauseTiming();
        peakGrowth = std::max(peakGrowth, statusKilobytes("VmHWM:") - before);
        state.ResumeTiming();
    }
    // Throughput counts the archive's compressed size per iteration, not the unpacked bytes.
    state.SetBytesProcessed(state.iterations() * archive.size());
    state.counters["peak_growth_MB"] = static_cast<double>(peakGrowth) / 1024.0;
    // Shows the size in decimal megabytes with no decimals, e.g. 72,000,000 bytes prints "archive
    // 72 MB".
    state.SetLabel(QStringLiteral("archive %1 MB").arg(archive.size() / 1e6, 0, 'f', 0).toStdString());
}

// Runs unzip quietly (-q), overwriting without asking (-o), into a fresh folder each iteration;
// any nonzero exit stops the benchmark with an error.
void BM_UnzipProgram(benchmark::State &state) {
    const GeneratedArchive &archive = GeneratedArchive::of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir game;
        state.ResumeTiming();
        const int exitCode =
            QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"),
                                                        archive.path(), QStringLiteral("-d"), game.path()});
        if (exitCode != 0) {
            state.SkipWithError("unzip failed");
            break;
        }
    }
    // RUSAGE_CHILDREN covers every child waited for so far in the process, so the 2000-file figure
    // also includes the 500-file run's unzip processes. On Linux ru_maxrss is in kilobytes, hence
    // the divide by 1024.
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    state.SetBytesProcessed(state.iterations() * archive.size());
    state.counters["peak_MB"] = static_cast<double>(children.ru_maxrss) / 1024.0;
    state.SetLabel(QStringLiteral("archive %1 MB").arg(archive.size() / 1e6, 0, 'f', 0).toStdString());
}

// An archive of entries written once, stored, and a game folder made afresh for each placing.
class ModGame {
public:
    explicit ModGame(const QList<std::pair<QString, QByteArray>> &entries) {
        m_download = m_dir.filePath(QStringLiteral("Documents/mod_7"));
        QDir().mkpath(m_download);
        QuaZip zip(m_download + QStringLiteral("/mod"));
        if (!zip.open(QuaZip::mdCreate)) {
            qFatal("cannot create the archive");
        }
        for (const auto &[name, bytes] : entries) {
            QuaZipFile file(&zip);
            // The trailing nullptr, 0, 0 are the password, CRC and method; method 0 writes each
            // entry uncompressed.
            if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, 0) ||
                file.write(bytes) != bytes.size()) {
                qFatal("cannot write %s", qPrintable(name));
            }
            file.close();
        }
        zip.close();
    }

    // A fresh game folder holding files.
    QString freshFolder(const QList<std::pair<QString, QByteArray>> &files) {
        // Each call makes a new install folder by counting m_games up (Foo0, Foo1, …), so no
        // iteration meets files left by an earlier one. It also moves m_install, which place and
        // remove read, so they act on the folder from the latest call. Files go under bin, with
        // their parent folders made first.
        m_install = m_dir.filePath(QStringLiteral("Games/Foo%1").arg(m_games++));
        const QString folder = m_install + QStringLiteral("/bin");
        QDir().mkpath(folder);
        for (const auto &[name, bytes] : files) {
            QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + name).path());
            QFile file(folder + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                qFatal("cannot write %s", qPrintable(name));
            }
        }
        return folder;
    }

    // Builds a job with id "7", the archive, its download folder and one target of (folder,
    // install root, "Foo.exe"); an empty result from placeModFiles means success.
    bool place(const QString &folder) const {
        const stelo::ModPlacementJob job{QStringLiteral("7"),
                                         m_download + QStringLiteral("/mod"),
                                         m_download,
                                         {{folder, m_install, QStringLiteral("Foo.exe")}}};
        return stelo::placeModFiles(job).isEmpty();
    }
    bool remove(const QString &folder) const {
        // Uses the same download folder and the current m_install, so it takes out what place put
        // into the latest fresh folder.
        return stelo::removePlacedModFiles(m_download, folder, m_install);
    }
    QString archive() const { return m_download + QStringLiteral("/mod"); }

private:
    QTemporaryDir m_dir;
    QString m_download;
    QString m_install;
    int m_games = 0;
};

// One dxgi.dll plus one shader per folder, so N folders give N + 1 entries in N separate folders,
// e.g. 1000 gives 1001 entries.
QList<std::pair<QString, QByteArray>> folderModEntries(int folders) {
    QList<std::pair<QString, QByteArray>> entries{{QStringLiteral("dxgi.dll"), "MZ mod loader"}};
    for (int index = 0; index < folders; ++index) {
        entries.append({QStringLiteral("reshade-shaders/Shaders/d%1/effect.fx").arg(index),
                        "mod bytes " + QByteArray::number(index)});
    }
    return entries;
}

// The user's files at the archive's names (and the archive's entries when mod is true).
QList<std::pair<QString, QByteArray>> usersFiles(int count, bool mod) {
    QList<std::pair<QString, QByteArray>> files{
        {QStringLiteral("dxgi.dll"), mod ? "MZ mod loader" : "own dxgi"}};
    for (int index = 0; index < count; ++index) {
        files.append({QStringLiteral("data/u%1.txt").arg(index),
                      (mod ? "mod bytes " : "user's file ") + QByteArray::number(index)});
    }
    return files;
}

// Placing the mod into a fresh folder that holds only the user's own dxgi.dll is untimed, and only
// taking it out is timed, so each iteration needs its own folder and placement.
void BM_RemoveModFolders(benchmark::State &state) {
    ModGame game(folderModEntries(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = game.freshFolder({{QStringLiteral("dxgi.dll"), "own dxgi"}});
        if (!game.place(folder)) {
            state.SkipWithError("the mod was not placed");
            break;
        }
        state.ResumeTiming();
        if (!game.remove(folder)) {
            state.SkipWithError("the mod was not taken out");
            break;
        }
    }
}

// Sets up the same files untimed by unpacking the archive with unzip, then times rm -r of the
// reshade-shaders tree only; dxgi.dll is left in place.
void BM_RmProgram(benchmark::State &state) {
    ModGame game(folderModEntries(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = game.freshFolder({});
        QProcess::execute(QStringLiteral("unzip"),
                          {QStringLiteral("-q"), game.archive(), QStringLiteral("-d"), folder});
        state.ResumeTiming();
        if (QProcess::execute(QStringLiteral("rm"),
                              {QStringLiteral("-r"), folder + QStringLiteral("/reshade-shaders")}) != 0) {
            state.SkipWithError("rm failed");
            break;
        }
    }
}

// Both placing and taking out are timed, matching mv moving files aside and back. The || skips
// remove when place fails.
void BM_PlaceOverUsersFiles(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    ModGame game(usersFiles(count, true));
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = game.freshFolder(usersFiles(count, false));
        state.ResumeTiming();
        if (!game.place(folder) || !game.remove(folder)) {
            state.SkipWithError("the mod was not placed and taken out");
            break;
        }
    }
}

void BM_MvProgram(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    ModGame game({});
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = game.freshFolder(usersFiles(count, false));
        const QString stash = folder + QStringLiteral(".stash");
        QDir().mkpath(stash);
        QStringList aside{QStringLiteral("-t"), stash};
        QStringList back{QStringLiteral("-t"), folder + QStringLiteral("/data")};
        for (int index = 0; index < count; ++index) {
            aside.append(folder + QStringLiteral("/data/u%1.txt").arg(index));
            back.append(stash + QStringLiteral("/u%1.txt").arg(index));
        }
        state.ResumeTiming();
        if (QProcess::execute(QStringLiteral("mv"), aside) != 0 ||
            QProcess::execute(QStringLiteral("mv"), back) != 0) {
            state.SkipWithError("mv failed");
            break;
        }
    }
}

// Arguments are file counts for the unpack pair, folder counts for the removal pair and user-file
// counts for the last two. Real time is the measure because much of the compared work runs in
// child processes, outside this process's CPU time.
BENCHMARK(BM_PlaceModFiles)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnzipProgram)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveModFolders)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RmProgram)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaceOverUsersFiles)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MvProgram)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
