// An update's way in: a 500 MB installer downloaded from a server on loopback through the
// download service, then its MD5 taken by the update check; beside them, in the same run, curl
// downloading the same file from the same server and md5sum hashing it. The server streams
// from disk, so the process's peak memory shows what the service itself holds.

#include "manager/ota/ota_file_check.h"
#include "utils/download/file_download_service.h"

#include "support/range_file_server.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// 500,000,000 bytes, not a multiple of the 4 MiB block: after 119 full blocks (499,122,176 bytes)
// the last writes 877,824.
constexpr qint64 kFileSize = 500LL * 1000 * 1000;

// Peak resident memory of this process so far, in MB.
double peakRssMb() {
    // Reads tokens until "VmHWM:", then its kB figure, and converts to MB; other lines are skipped
    // up to their newline. Returns 0 when the key is absent.
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

struct Fixture {
    // Writes the file block by block and feeds the hash exactly the bytes written, including the
    // short last block, so md5 matches the file on disk before the server is given its path.
    Fixture() {
        path = dir.filePath(QStringLiteral("installer.exe"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
        QCryptographicHash hash(QCryptographicHash::Md5);
        for (qint64 written = 0; written < kFileSize; written += block.size()) {
            for (qsizetype i = 0; i < block.size(); ++i) {
                // Each byte is a fixed function of its offset, so the file and its MD5 are the
                // same in every run.
                block[i] = char((written + i) * 31 / 7);
            }
            const qint64 size = qMin<qint64>(block.size(), kFileSize - written);
            file.write(block.constData(), size);
            hash.addData(QByteArrayView(block.constData(), size));
        }
        md5 = QString::fromLatin1(hash.result().toHex());
        server.serveFile(QStringLiteral("installer.exe"), path);
    }

    QTemporaryDir dir;
    QTemporaryDir target;
    QString path;
    QString md5;
    stelo::test::RangeFileServer server;
};

// Built on the first call, so the 500 MB write and the server's start fall outside every timed
// loop.
Fixture &fixture() {
    static Fixture instance;
    return instance;
}

// Runs a program to its end while the event loop keeps serving.
bool runProgram(const QString &program, const QStringList &arguments) {
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        return false;
    }
    loop.exec();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Each iteration enqueues a download to service.exe in the target folder, then runs a nested loop
// until statusChanged reports complete or failed; other statuses keep it waiting. The connection's
// context is the loop, so it ends with the iteration and later iterations run no old handler.
void BM_ServiceDownload(benchmark::State &state) {
    Fixture &f = fixture();
    stelo::FileDownloadService service;
    // Taken after fixture(), so building the file does not count towards the growth.
    const double before = peakRssMb();
    for (auto _ : state) {
        stelo::DownloadTask task{QStringLiteral("bench"), f.server.url(QStringLiteral("installer.exe")),
                                 QStringLiteral("service.exe"), f.target.path()};
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&service, &stelo::DownloadService::statusChanged, &loop,
                         [&](const QString &, stelo::DownloadTaskStatus status) {
                             if (status == stelo::DownloadTaskStatus::complete ||
                                 status == stelo::DownloadTaskStatus::failed) {
                                 ok = status == stelo::DownloadTaskStatus::complete;
                                 loop.quit();
                             }
                         });
        service.enqueue(task);
        loop.exec();
        if (!ok) {
            state.SkipWithError("the download failed");
        }
    }
    // Counts the full file per iteration, whether the download succeeded or not.
    state.SetBytesProcessed(state.iterations() * kFileSize);
    // VmHWM only rises without a reset, so this is how far the service pushed the process's peak
    // above any earlier one, and 0 when it stayed below.
    state.counters["peak_rss_growth_MB"] = peakRssMb() - before;
}

void BM_CurlDownload(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        // -f makes curl exit nonzero on an HTTP error, so runProgram reports it; each iteration
        // overwrites curl.exe.
        if (!runProgram(QStringLiteral("curl"), {QStringLiteral("-sf"), QStringLiteral("-o"),
                                                 f.target.filePath(QStringLiteral("curl.exe")),
                                                 f.server.url(QStringLiteral("installer.exe"))})) {
            state.SkipWithError("curl failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

// Serializes an OTAInfo naming the fixture file with its true size and MD5, then times
// checkOtaFileOnWorker on that JSON; a false result is reported as an error.
void BM_UpdateCheckMd5(benchmark::State &state) {
    Fixture &f = fixture();
    stelo::OTAInfo info;
    info.moduleType = stelo::ModuleType::nerinDepth3d;
    info.fileName = f.path;
    info.size = kFileSize;
    info.md5 = f.md5;
    const QString json = info.toJson().toText();
    const double before = peakRssMb();
    for (auto _ : state) {
        if (!stelo::checkOtaFileOnWorker(json)) {
            state.SkipWithError("the check failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
    state.counters["peak_rss_growth_MB"] = peakRssMb() - before;
}

void BM_Md5sum(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        // md5sum reads the same file; its printed hash goes to the null device.
        if (!runProgram(QStringLiteral("md5sum"), {f.path})) {
            state.SkipWithError("md5sum failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

// Fixed at three iterations each, since every iteration moves or hashes 500 MB.
BENCHMARK(BM_ServiceDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UpdateCheckMd5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Md5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
