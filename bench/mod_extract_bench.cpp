// Placing a mod: a generated archive of 100 KB-class files (half random bytes, half text, as
// DLLs, textures and shaders are) unpacked into a temporary game folder, against the `unzip`
// program on the same archive in the same run. The page cache is warm for both. Peak memory is
// the growth of the process's high-water mark during the unpack (our side) and the child's
// maximum resident size (unzip), for archives of 500 and 2,000 files.
// The unpacker's log lines go to stdout: run with --benchmark_out=<file>
// --benchmark_out_format=console and stdout sent elsewhere.

#include "manager/mod/mod_extractor.h"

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

constexpr int kRandomBytes = 88 * 1024;
constexpr int kTextBytes = 56 * 1024;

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
    explicit GeneratedArchive(int files) {
        m_path = m_dir.filePath(QStringLiteral("mod"));
        QuaZip zip(m_path);
        if (!zip.open(QuaZip::mdCreate)) {
            qFatal("cannot create %s", qPrintable(m_path));
        }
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
    qint64 size() const { return QFileInfo(m_path).size(); }

    static GeneratedArchive &of(int files) {
        static std::map<int, std::unique_ptr<GeneratedArchive>> archives;
        auto &archive = archives[files];
        if (!archive) {
            archive = std::make_unique<GeneratedArchive>(files);
        }
        return *archive;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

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

void BM_PlaceModFiles(benchmark::State &state) {
    const GeneratedArchive &archive = GeneratedArchive::of(static_cast<int>(state.range(0)));
    qint64 peakGrowth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir game;
        resetPeak();
        const qint64 before = statusKilobytes("VmRSS:");
        state.ResumeTiming();
        if (!stelo::extractModFilesIsolate(archive.path(), {game.path()}).isEmpty()) {
            state.SkipWithError("the archive was not placed");
            break;
        }
        state.PauseTiming();
        peakGrowth = std::max(peakGrowth, statusKilobytes("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * archive.size());
    state.counters["peak_growth_MB"] = static_cast<double>(peakGrowth) / 1024.0;
    state.SetLabel(QStringLiteral("archive %1 MB").arg(archive.size() / 1e6, 0, 'f', 0).toStdString());
}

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
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    state.SetBytesProcessed(state.iterations() * archive.size());
    state.counters["peak_MB"] = static_cast<double>(children.ru_maxrss) / 1024.0;
    state.SetLabel(QStringLiteral("archive %1 MB").arg(archive.size() / 1e6, 0, 'f', 0).toStdString());
}

BENCHMARK(BM_PlaceModFiles)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnzipProgram)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
