#include "utils/media/media_reader.h"

#include "support/damaged_video.h"
#include "support/eventually.h"
#include "support/media_reader_program.h"
#include "support/test_fifo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace stelo {
namespace {

constexpr qint64 kMiB = qint64{1} << 20;

class MediaReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library->bound()) << library->loadError().toStdString();
        ASSERT_FALSE(ordinary.isEmpty());
        ASSERT_FALSE(damaged.isEmpty());
    }

    MediaReader readerWith(const MediaReaderLimits &limits) const {
        MediaReader reader;
        reader.program = test::mediaReaderProgram();
        reader.probeLimits = limits;
        reader.thumbnailLimits = limits;
        return reader;
    }

    QTemporaryDir dir;
    const std::shared_ptr<const MediaInfoLibrary> library =
        MediaInfoLibrary::load(MediaInfoLibrary::defaultFileNames());
    const QString ordinary = test::makeVideo(dir.filePath(QStringLiteral("ordinary.mov")),
                                             QStringLiteral("testsrc=s=160x90"), 1.0, 25);
    const QString damaged = test::makeEndlessEditListVideo(dir.filePath(QStringLiteral("damaged.mov")));
};

// MediaInfo never ends on the damaged file and grows while it reads: the reader is stopped at
// whichever limit comes first, and an ordinary file of the same size is read under the same limits.
TEST_F(MediaReaderTest, AProbeThatNeverEndsIsStoppedAtItsLimit) {
    const struct {
        MediaReaderLimits limits;
        QString reason;
    } cases[] = {
        {{3000, 0, 4096 * kMiB}, QStringLiteral("took longer than 3000 ms")},
        {{test::kFramesWaitMs, 0, 160 * kMiB}, QStringLiteral("held more than 160 MiB")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.reason.toStdString());
        const MediaReader reader = readerWith(entry.limits);
        const VideoProbe read = probeVideoInReader(reader, library->fileName(), ordinary);
        ASSERT_TRUE(read.texts.has_value()) << read.error.toStdString();
        EXPECT_EQ(read.texts->width, QStringLiteral("160"));
        EXPECT_EQ(read.texts->format, QStringLiteral("AVC"));

        const VideoProbe stopped = probeVideoInReader(reader, library->fileName(), damaged);
        EXPECT_FALSE(stopped.texts.has_value());
        EXPECT_TRUE(stopped.error.contains(entry.reason)) << stopped.error.toStdString();
    }
}

// A FIFO is refused on both sides: by the caller before the reader starts, and by the reader
// itself for a path that turned into one meanwhile. Neither waits for a writer.
TEST_F(MediaReaderTest, AFifoIsNeverOpenedForReading) {
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp4"));
    const test::TestFifo pipe(fifo);
    ASSERT_TRUE(pipe.made());
    const MediaReader reader = readerWith({test::kFramesWaitMs, 0, 4096 * kMiB});

    const VideoProbe probe = probeVideoInReader(reader, library->fileName(), fifo);
    EXPECT_FALSE(probe.texts.has_value());
    EXPECT_TRUE(probe.error.contains(QStringLiteral("not a regular file"))) << probe.error.toStdString();
    VideoThumbnailRequest request;
    request.sourcePath = fifo;
    request.destinationPath = dir.filePath(QStringLiteral("pictures/pipe.jpeg"));
    EXPECT_THROW(writeVideoThumbnailInReader(reader, request), std::exception);

    for (const QStringList &arguments :
         {QStringList{QStringLiteral("probe"), library->fileName(), fifo},
          QStringList{QStringLiteral("thumbnail"), fifo, request.destinationPath, QStringLiteral("300"),
                      QStringLiteral("300"), QStringLiteral("jpeg"), QStringLiteral("90")}}) {
        SCOPED_TRACE(arguments.first().toStdString());
        const MediaReaderRun run = runMediaReader(reader, arguments, reader.probeLimits, 0);
        EXPECT_FALSE(run.succeeded);
        EXPECT_TRUE(run.error.contains(QStringLiteral("not a regular file"))) << run.error.toStdString();
    }
    EXPECT_FALSE(QFile::exists(request.destinationPath));
    EXPECT_FALSE(QFile::exists(videoThumbnailPartPath(request.destinationPath)));
}

} // namespace
} // namespace stelo
