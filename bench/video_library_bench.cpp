// Adding videos to the local library: probe plus thumbnail per file through the libraries called in
// this process, through the reader programs the library runs them in (under their limits, one
// reader for the probes and one for the pictures serving every file), and through the command-line
// programs a user would run instead (mediainfo, ffmpegthumbnailer), on the same files in the same
// run; and the library's whole add of 200 files with the longest pause of the event loop while it
// runs, and its cost per file against the libraries in this process ("x_in_process"). The files
// are copies of one clip drawn by ffmpeg (1280x720, 2 s, H.264). The library's log lines go to
// stdout: run with --benchmark_out=<file> --benchmark_out_format=console and stdout sent elsewhere.

#include "../app/tests/support/await.h"
#include "manager/database/database_manager.h"
#include "manager/media/windows_3d_media_repo.h"
#include "utils/file/bounded_read.h"
#include "utils/media/media_info_library.h"
#include "utils/media/media_reader.h"
#include "utils/media/video_thumbnailer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

#include <unistd.h>

namespace {

using namespace stelo;

constexpr int kFiles = 200;

// kFiles copies of one clip in a temporary folder.
class ClipFolder {
public:
    ClipFolder() {
        const QString clip = m_dir.filePath(QStringLiteral("source.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc2=s=1280x720:r=25"), QStringLiteral("-t"), QStringLiteral("2"),
                      QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                      QStringLiteral("yuv420p"), clip});
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
            qFatal("ffmpeg could not draw the clip");
        }
        QDir().mkpath(m_dir.filePath(QStringLiteral("videos")));
        for (int index = 0; index < kFiles; ++index) {
            const QString copy = m_dir.filePath(QStringLiteral("videos/clip%1.mp4").arg(index));
            if (!QFile::copy(clip, copy)) {
                qFatal("cannot copy the clip");
            }
            m_files << copy;
        }
    }

    const QStringList &files() const { return m_files; }
    QString pictureFor(int index, const QString &tool) const {
        return m_dir.filePath(QStringLiteral("pictures/%1/%2.jpeg").arg(tool).arg(index));
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QStringList m_files;
};

const ClipFolder &clips() {
    static const ClipFolder folder;
    return folder;
}

// The time per file of the libraries in this process, once measured.
double g_inProcessMsPerFile = 0;

double msPerFile(QElapsedTimer &timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6 / static_cast<double>(clips().files().size());
}

void BM_ProbeAndThumbnailLibraries(benchmark::State &state) {
    const auto library = MediaInfoLibrary::load(MediaInfoLibrary::defaultFileNames());
    if (!library->bound()) {
        state.SkipWithError("the MediaInfo library is not installed");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int index = 0; index < clips().files().size(); ++index) {
            const QString &file = clips().files().at(index);
            const int fd = openRegularFile(file);
            benchmark::DoNotOptimize(library->probe(fd));
            ::close(fd);
            VideoThumbnailRequest request;
            request.sourcePath = file;
            request.destinationPath = clips().pictureFor(index, QStringLiteral("library"));
            benchmark::DoNotOptimize(writeVideoThumbnail(request));
        }
        g_inProcessMsPerFile = msPerFile(timer);
    }
    state.SetItemsProcessed(state.iterations() * clips().files().size());
}

MediaReader builtReader() {
    MediaReader reader;
    reader.program = QStringLiteral(STELO_BINARY_DIR "/bin/stelo_media_reader");
    return reader;
}

void BM_ProbeAndThumbnailReader(benchmark::State &state) {
    const auto library = MediaInfoLibrary::load(MediaInfoLibrary::defaultFileNames());
    if (!library->bound()) {
        state.SkipWithError("the MediaInfo library is not installed");
        return;
    }
    for (auto _ : state) {
        MediaReaders readers(builtReader());
        for (int index = 0; index < clips().files().size(); ++index) {
            const QString &file = clips().files().at(index);
            if (!probeVideoInReader(readers.probes, library->fileName(), file).texts) {
                state.SkipWithError("the reader could not probe the clip");
                return;
            }
            VideoThumbnailRequest request;
            request.sourcePath = file;
            request.destinationPath = clips().pictureFor(index, QStringLiteral("reader"));
            benchmark::DoNotOptimize(writeVideoThumbnailInReader(readers.pictures, request));
        }
    }
    state.SetItemsProcessed(state.iterations() * clips().files().size());
}

bool run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

void BM_ProbeAndThumbnailCommandLine(benchmark::State &state) {
    for (auto _ : state) {
        for (int index = 0; index < clips().files().size(); ++index) {
            const QString &file = clips().files().at(index);
            const QString picture = clips().pictureFor(index, QStringLiteral("cli"));
            QDir().mkpath(picture.section(QLatin1Char('/'), 0, -2));
            const bool ok =
                run(QStringLiteral("mediainfo"),
                    {QStringLiteral("--Inform=Video;%Duration/String2%|%Width%|%Height%|%Format%"), file}) &&
                run(QStringLiteral("ffmpegthumbnailer"),
                    {QStringLiteral("-i"), file, QStringLiteral("-o"), picture, QStringLiteral("-s"),
                     QStringLiteral("300"), QStringLiteral("-q"), QStringLiteral("9"), QStringLiteral("-c"),
                     QStringLiteral("jpeg")});
            if (!ok) {
                state.SkipWithError("mediainfo or ffmpegthumbnailer failed (are they installed?)");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * clips().files().size());
}

// The whole add through the library (probe and picture on workers, one write and one reload per
// file) while a 16 ms timer stands for the page's frames; "longest_gap_ms" is the longest the
// event loop left it waiting.
void BM_AddLocalMedia(benchmark::State &state) {
    QList<PickedFile> files;
    for (const QString &file : clips().files()) {
        files << PickedFile{QFileInfo(file).fileName(), file, QFileInfo(file).size()};
    }
    qint64 longestGap = 0;
    double addMsPerFile = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir prefix;
        qputenv("WINEPREFIX", prefix.path().toUtf8());
        auto database = std::make_unique<DatabaseManager>(prefix.path());
        Windows3DMediaServices services;
        services.awaitedManagers = {database.get()};
        services.database = [&database]() -> LocalDatabase & {
            return database->database();
        };
        services.mediaInfoLibraryFiles = MediaInfoLibrary::defaultFileNames();
        services.mediaReader = builtReader();
        Windows3DMediaRepo library(services);
        test::await(database->init());
        test::await(library.init());
        QElapsedTimer sinceTick;
        QTimer frames;
        frames.setInterval(16);
        QObject::connect(&frames, &QTimer::timeout, [&sinceTick, &longestGap] {
            longestGap = std::max(longestGap, sinceTick.restart() - 16);
        });
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        sinceTick.start();
        frames.start();
        test::await(library.addLocalMedia(files, false));
        frames.stop();
        addMsPerFile = msPerFile(timer);
        if (library.mediaList().size() != files.size()) {
            state.SkipWithError("not every file was added");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * files.size());
    state.counters["longest_gap_ms"] = static_cast<double>(longestGap);
    if (g_inProcessMsPerFile > 0) {
        state.counters["x_in_process"] = addMsPerFile / g_inProcessMsPerFile;
    }
}

BENCHMARK(BM_ProbeAndThumbnailLibraries)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProbeAndThumbnailReader)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProbeAndThumbnailCommandLine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddLocalMedia)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
