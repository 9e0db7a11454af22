#include "demo_videos.h"

#include "demo_files.h"
#include "manager/database/database_manager.h"
#include "manager/media/windows_3d_media_repo.h"
#include "utils/windows/windows_utils.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

#include <exception>

namespace stelo::devbackend {
namespace {

struct DemoClip {
    QString fileName;
    // An ffmpeg filter graph from lavfi sources whose output is labelled [out].
    QString graph;
    bool is3D = false;
};

// Two views of the same source a little apart, side by side at half width each; and a full-width
// pair, more than twice as wide as high.
const QList<DemoClip> kClips{
    {QStringLiteral("Aurora SBS.mp4"),
     QStringLiteral("testsrc2=s=640x720:r=25,split[l][r];[r]hue=h=40[rr];[l][rr]hstack[out]"), true},
    {QStringLiteral("城市夜景 3D.mp4"),
     QStringLiteral("gradients=s=960x540:r=25:speed=0.02,split[l][r];[r]crop=944:540:16:0,pad=960:540[rr];"
                    "[l][rr]hstack[out]"),
     true},
    {QStringLiteral("Colour Bars.mp4"), QStringLiteral("smptehdbars=s=1280x720:r=25[out]"), false},
    {QStringLiteral("Test Pattern.mkv"), QStringLiteral("testsrc=s=1280x720:r=25[out]"), false},
};

constexpr int kSeconds = 4;

void drawClip(const DemoClip &clip, const QString &path) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-filter_complex"), clip.graph, QStringLiteral("-map"),
                  QStringLiteral("[out]"), QStringLiteral("-t"), QString::number(kSeconds),
                  QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                  QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0) {
        QFile::remove(path);
        fail(QStringLiteral("ffmpeg could not draw ") + path + QStringLiteral(": ") +
             QString::fromLocal8Bit(ffmpeg.readAllStandardError()));
    }
}

// This tool has no UI to keep responsive: it waits for the library before it starts serving.
template <typename T> void runToEnd(QCoro::Task<T> task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    // Named, so that the closure the coroutine refers to lives until the task has ended.
    const auto body = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto runner = body();
    if (!done) {
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

} // namespace

void DemoVideos::write(const QString &prefix) {
    const QString folder = prefix + QStringLiteral("/drive_c/demo_videos");
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("cannot make ") + folder);
    }
    QList<PickedFile> flat;
    QList<PickedFile> deep;
    for (const DemoClip &clip : kClips) {
        const QString path = folder + QLatin1Char('/') + clip.fileName;
        if (!QFileInfo(path).isFile()) {
            drawClip(clip, path);
        }
        (clip.is3D ? deep : flat) << PickedFile{clip.fileName, path, QFileInfo(path).size()};
    }

    DatabaseManager database(WindowsUtils::getApplicationSupportDir());
    Windows3DMediaServices services;
    services.awaitedManagers = {&database};
    services.database = [&database]() -> LocalDatabase & {
        return database.database();
    };
    services.mediaInfoLibraryFiles = MediaInfoLibrary::defaultFileNames();
    Windows3DMediaRepo library(services);
    runToEnd(database.init());
    runToEnd(library.init());
    runToEnd(library.addLocalMedia(flat, false));
    runToEnd(library.addLocalMedia(deep, true));
}

} // namespace stelo::devbackend
