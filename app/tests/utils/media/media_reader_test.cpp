#include "utils/media/media_reader.h"

#include "support/child_test.h"
#include "support/damaged_video.h"
#include "support/eventually.h"
#include "support/file_bytes.h"
#include "support/media_reader_program.h"
#include "support/open_descriptors.h"
#include "support/temp_log_folder.h"
#include "support/test_fifo.h"
#include "utils/log/fe_log.h"
#include "utils/log/torrin_log_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stelo {
namespace {

constexpr qint64 kMiB = qint64{1} << 20;

// The fields after a process's name in its stat line: state, parent, ...
QList<QByteArray> statFields(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// The processes this one started and has not reaped.
std::vector<pid_t> childProcesses() {
    std::vector<pid_t> children;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const pid_t pid = name.toInt(&isNumber);
        const QList<QByteArray> fields = isNumber ? statFields(pid) : QList<QByteArray>{};
        if (fields.size() > 1 && fields.at(1).toInt() == ::getpid()) {
            children.push_back(pid);
        }
    }
    return children;
}

// Whether the process runs: one that has ended may stay a zombie until its parent reaps it.
bool running(pid_t pid) {
    const QList<QByteArray> fields = statFields(pid);
    return !fields.isEmpty() && fields.at(0) != "Z" && fields.at(0) != "X";
}

class MediaReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library->bound()) << library->loadError().toStdString();
        ASSERT_FALSE(ordinary.isEmpty());
        ASSERT_FALSE(damaged.isEmpty());
    }

    static std::unique_ptr<MediaReaderProcess> readerWith(const MediaReaderLimits &limits) {
        return std::make_unique<MediaReaderProcess>(test::mediaReaderProgram(), limits);
    }

    QTemporaryDir dir;
    const std::shared_ptr<const MediaInfoLibrary> library =
        MediaInfoLibrary::load(MediaInfoLibrary::defaultFileNames());
    const QString ordinary = test::makeVideo(dir.filePath(QStringLiteral("ordinary.mov")),
                                             QStringLiteral("testsrc=s=160x90"), 1.0, 25);
    const QString damaged = test::makeEndlessEditListVideo(dir.filePath(QStringLiteral("damaged.mov")));
};

// MediaInfo never ends on the damaged file and grows while it reads: the reader is stopped at
// whichever limit comes first, an ordinary file of the same size is read under the same limits,
// and the next file is read by a reader started again. The damaged file with a hole of 1 TiB at its
// end holds no more than the small one: its time is the base. The time limit is the application's
// own base: the ordinary file's time includes the start of a new reader, which under the
// sanitizers on a loaded machine took more than two seconds.
TEST_F(MediaReaderTest, AProbeThatNeverEndsIsStoppedAtItsLimit) {
    const QString sparse = test::makeEndlessEditListVideo(dir.filePath(QStringLiteral("sparse.mov")));
    ASSERT_EQ(::truncate(QFile::encodeName(sparse).constData(), 1024 * 1024 * kMiB), 0);
    const qint64 baseMs = MediaReader{}.probeLimits.baseMs;
    const struct {
        MediaReaderLimits limits;
        QString file;
        QString reason;
    } cases[] = {
        {{baseMs, 0, 4096 * kMiB}, damaged, QStringLiteral("took longer than %1 ms").arg(baseMs)},
        {{test::kFramesWaitMs, 0, 160 * kMiB}, damaged, QStringLiteral("held more than 160 MiB")},
        {{baseMs, 16, 4096 * kMiB, test::kFramesWaitMs},
         sparse,
         QStringLiteral("took longer than %1 ms").arg(baseMs)},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.reason.toStdString());
        const auto reader = readerWith(entry.limits);
        const VideoProbe read = probeVideoInReader(*reader, library->fileName(), ordinary);
        ASSERT_TRUE(read.texts.has_value()) << read.error.toStdString();
        EXPECT_EQ(read.texts->width, QStringLiteral("160"));
        EXPECT_EQ(read.texts->format, QStringLiteral("AVC"));

        const VideoProbe stopped = probeVideoInReader(*reader, library->fileName(), entry.file);
        EXPECT_FALSE(stopped.texts.has_value());
        EXPECT_TRUE(stopped.error.contains(entry.reason)) << stopped.error.toStdString();

        const VideoProbe again = probeVideoInReader(*reader, library->fileName(), ordinary);
        ASSERT_TRUE(again.texts.has_value()) << again.error.toStdString();
        EXPECT_EQ(again.texts->height, QStringLiteral("90"));
    }
}

// A reader's time follows the bytes a file holds on disk, not the size it claims, up to a cap.
TEST(MediaReaderLimitsTest, TheTimeFollowsTheBytesTheFileHolds) {
    QTemporaryDir dir;
    const QString sparse = test::writeFileAt(dir.filePath(QStringLiteral("sparse.mp4")), QByteArray());
    ASSERT_EQ(::truncate(QFile::encodeName(sparse).constData(), 1024 * 1024 * kMiB), 0);
    const QString written =
        test::writeFileAt(dir.filePath(QStringLiteral("written.mp4")), QByteArray(8 * kMiB, 'v'));
    const MediaReaderLimits limits{10000, 16, 256 * kMiB};
    const MediaReaderLimits capped{1000, 16, 256 * kMiB, 1064};
    const struct {
        QString file;
        MediaReaderLimits limits;
        qint64 timeMs;
    } cases[] = {
        {sparse, limits, 10000},
        {written, limits, 10000 + 8 * 16},
        {written, capped, 1064},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.file.toStdString());
        QString error;
        const std::optional<qint64> held = bytesHeldByRegularFile(entry.file, error);
        ASSERT_TRUE(held.has_value()) << error.toStdString();
        EXPECT_EQ(entry.limits.timeMsFor(*held), entry.timeMs);
    }
    EXPECT_EQ(QFileInfo(sparse).size(), 1024 * 1024 * kMiB);
}

// A reader killed while it waits for the next file (the kernel's memory killer) costs that file
// nothing: the next request starts another reader.
TEST_F(MediaReaderTest, AReaderKilledWhileIdleIsStartedAgainForTheNextFile) {
    const auto reader = readerWith({test::kFramesWaitMs, 0, 4096 * kMiB});
    ASSERT_TRUE(probeVideoInReader(*reader, library->fileName(), ordinary).texts.has_value());
    const std::vector<pid_t> readers = childProcesses();
    ASSERT_EQ(readers.size(), 1u);
    ASSERT_EQ(::kill(readers.front(), SIGKILL), 0);
    // Waitable once every thread of it has ended; left to be reaped by the reader's owner.
    ASSERT_TRUE(test::eventually([&] {
        siginfo_t ended{};
        return ::waitid(P_PID, static_cast<id_t>(readers.front()), &ended, WEXITED | WNOHANG | WNOWAIT) ==
                   0 &&
               ended.si_pid == readers.front();
    }));

    const VideoProbe again = probeVideoInReader(*reader, library->fileName(), ordinary);
    ASSERT_TRUE(again.texts.has_value()) << again.error.toStdString();
    EXPECT_EQ(again.texts->format, QStringLiteral("AVC"));
}

// The reader gets its socket and nothing else of the application: none of the files the application
// opened the ordinary way (without close-on-exec), nor its log files, and a process group of its
// own, which a terminal's Ctrl+C or hang-up to the application's group does not reach.
TEST_F(MediaReaderTest, TheReaderHoldsNoneOfTheApplicationsFilesInAGroupOfItsOwn) {
    test::TempLogFolder logs;
    log.d("Reader", "a line in the main thread's file, which stays open");
    TorrinLogOutput worker(false, "worker");
    worker.output({"a line in a worker's file, which stays open"}, QDate::currentDate());
    const int plain = ::open(QFile::encodeName(dir.filePath(QStringLiteral("plain.txt"))).constData(),
                             O_WRONLY | O_CREAT, 0600);
    std::FILE *const stream =
        std::fopen(QFile::encodeName(dir.filePath(QStringLiteral("stream.txt"))).constData(), "w");
    ASSERT_GE(plain, 0);
    ASSERT_NE(stream, nullptr);
    std::vector<test::OpenFile> ours{test::openFileOf(plain), test::openFileOf(::fileno(stream))};
    for (const QFileInfo &file : QDir(logs.folder()).entryInfoList(QDir::Files)) {
        ours.push_back(test::openFileAt(QFile::encodeName(file.filePath()).toStdString()));
    }
    ASSERT_GE(test::descriptorsOn(::getpid(), ours).size(), 4u) << "the files and both logs are open here";

    const auto reader = readerWith({test::kFramesWaitMs, 0, 4096 * kMiB});
    ASSERT_TRUE(probeVideoInReader(*reader, library->fileName(), ordinary).texts.has_value());
    const std::vector<pid_t> readers = childProcesses();
    ASSERT_EQ(readers.size(), 1u);
    EXPECT_EQ(test::descriptorsOn(readers.front(), ours), std::vector<int>{});
    EXPECT_FALSE(test::descriptorsOn(readers.front(), {test::openFileAt("/dev/null")}).empty());
    EXPECT_EQ(::getpgid(readers.front()), readers.front());
    EXPECT_NE(::getpgid(readers.front()), ::getpgrp());
    reader->close();
    ::close(plain);
    std::fclose(stream);
}

// What a reader started is the reader's: it counts against the reader's memory, and stopping or
// closing the reader ends it. A helper holding 400 MiB stops a reader limited to 192 MiB that
// holds far less itself, whether the helper is the reader's child or an orphan whose parent
// ended; an idle reader closed takes its helper along.
TEST(MediaReaderGroupTest, WhatAReaderStartedCountsAgainstItsMemoryAndEndsWithIt) {
    QTemporaryDir dir;
    const struct {
        QString shape;
        qint64 heldMiB;
        qint64 limitMiB;
        // Empty: the reader answers and is closed.
        QString stopped;
    } cases[] = {
        {QStringLiteral("child"), 400, 192, QStringLiteral("held more than 192 MiB")},
        {QStringLiteral("orphan"), 400, 192, QStringLiteral("held more than 192 MiB")},
        {QStringLiteral("child"), 0, 4096, {}},
    };
    int index = 0;
    for (const auto &entry : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(entry.shape, entry.stopped).toStdString());
        const QString pidFile = dir.filePath(QStringLiteral("helper%1").arg(++index));
        MediaReaderProcess reader(QStringLiteral(STELO_FORKING_READER),
                                  {test::kFramesWaitMs, 0, entry.limitMiB * kMiB});
        const MediaReaderRun run =
            reader.ask({QStringLiteral("hold"), pidFile, QString::number(entry.heldMiB), entry.shape,
                        entry.stopped.isEmpty() ? QStringLiteral("answer") : QStringLiteral("wait")},
                       0);
        if (entry.stopped.isEmpty()) {
            ASSERT_TRUE(run.succeeded) << run.error.toStdString();
            ASSERT_TRUE(test::eventually([&] { return QFileInfo::exists(pidFile); }));
            ASSERT_TRUE(running(test::fileBytes(pidFile).toInt()));
            reader.close();
        } else {
            EXPECT_FALSE(run.succeeded);
            EXPECT_TRUE(run.error.contains(entry.stopped)) << run.error.toStdString();
        }
        const pid_t helper = test::fileBytes(pidFile).toInt();
        ASSERT_GT(helper, 0);
        EXPECT_TRUE(test::eventually([&] { return !running(helper); }));
    }
}

// The application ends without closing its reader (a crash, a kill): its end of the socket closes
// with it, and the reader ends together with what it started. Run by the next test, alone.
TEST(MediaReaderGroupTest, DISABLED_AnApplicationEndsWithoutClosingItsReader) {
    // Reachable until the process ends, never closed.
    static MediaReaderProcess *const reader =
        new MediaReaderProcess(QStringLiteral(STELO_FORKING_READER), {test::kFramesWaitMs, 0, 4096 * kMiB});
    const QString pidFile = qEnvironmentVariable("STELO_TEST_HELPER_PID_FILE");
    const MediaReaderRun run = reader->ask({QStringLiteral("hold"), pidFile, QStringLiteral("0"),
                                            QStringLiteral("child"), QStringLiteral("answer")},
                                           0);
    ASSERT_TRUE(run.succeeded) << run.error.toStdString();
    ASSERT_TRUE(test::eventually([&] { return QFileInfo::exists(pidFile); }));
}

TEST(MediaReaderGroupTest, WhatAReaderStartedEndsWithAnApplicationThatDidNotCloseIt) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("helper"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STELO_TEST_HELPER_PID_FILE"), pidFile);
    test::expectChildTestPasses(
        QStringLiteral("MediaReaderGroupTest.DISABLED_AnApplicationEndsWithoutClosingItsReader"),
        environment);
    const pid_t helper = test::fileBytes(pidFile).toInt();
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(test::eventually([&] { return !running(helper); }));
}

// A FIFO is refused on both sides: by the caller before the reader starts, and by the reader
// itself for a path that turned into one meanwhile. Neither waits for a writer.
TEST_F(MediaReaderTest, AFifoIsNeverOpenedForReading) {
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp4"));
    const test::TestFifo pipe(fifo);
    ASSERT_TRUE(pipe.made());
    const auto reader = readerWith({test::kFramesWaitMs, 0, 4096 * kMiB});

    const VideoProbe probe = probeVideoInReader(*reader, library->fileName(), fifo);
    EXPECT_FALSE(probe.texts.has_value());
    EXPECT_TRUE(probe.error.contains(QStringLiteral("not a regular file"))) << probe.error.toStdString();
    VideoThumbnailRequest request;
    request.sourcePath = fifo;
    request.destinationPath = dir.filePath(QStringLiteral("pictures/pipe.jpeg"));
    EXPECT_THROW(writeVideoThumbnailInReader(*reader, request), std::exception);

    for (const QStringList &arguments :
         {QStringList{QStringLiteral("probe"), library->fileName(), fifo},
          QStringList{QStringLiteral("thumbnail"), fifo, request.destinationPath, QStringLiteral("300"),
                      QStringLiteral("300"), QStringLiteral("jpeg"), QStringLiteral("90")}}) {
        SCOPED_TRACE(arguments.first().toStdString());
        const MediaReaderRun run = reader->ask(arguments, 0);
        EXPECT_FALSE(run.succeeded);
        EXPECT_TRUE(run.error.contains(QStringLiteral("not a regular file"))) << run.error.toStdString();
    }
    EXPECT_FALSE(QFile::exists(request.destinationPath));
    EXPECT_FALSE(QFile::exists(videoThumbnailPartPath(request.destinationPath)));
}

} // namespace
} // namespace stelo
