/*
 * Drives FileDownloadService end to end against a local file server that honours byte ranges,
 * downloading into a temporary folder. Each test checks the reported statuses and progress, the
 * finished file, the partial file, and the Range and If-Range headers the server saw. The fixture
 * builds one service and records every statusChanged and progressChanged signal in Reports. Its
 * helpers read the finished file and the size of the partial file at PartialDownload::partPath.
 * ReplyScript entries queued on the server shape the next replies, such as an error status, a body
 * cut short, or a body released piece by piece, so retries, pauses and resumes happen at known
 * points.
 */
#include "utils/download/file_download_service.h"
#include "utils/download/partial_download.h"

#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/range_file_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace stelo {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::ReplyScript;

// Each byte depends on its position and on its 4096-byte block, so a chunk written at the wrong
// offset changes the content. For example, byte 1 is seed+7 and byte 4096 is seed+15, and every
// byte lies in seed..seed+22.
QByteArray patterned(qint64 size, char seed = 'a') {
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        data[i] = char(seed + (i * 7 + i / 4096) % 23);
    }
    return data;
}

// Everything one service reported.
struct Reports {
    explicit Reports(DownloadService &service) { attach(service); }

    void attach(DownloadService &service) {
        QObject::connect(&service, &DownloadService::statusChanged, &service,
                         [this](const QString &, DownloadTaskStatus status) { statuses << status; });
        QObject::connect(&service, &DownloadService::progressChanged, &service,
                         [this](const QString &, double progress) { progress_ << progress; });
    }
    bool has(DownloadTaskStatus status) const { return statuses.contains(status); }
    DownloadTaskStatus last() const {
        // An empty list reads as canceled, so a wait for any other status stays false until a
        // status arrives.
        return statuses.isEmpty() ? DownloadTaskStatus::canceled : statuses.last();
    }

    QList<DownloadTaskStatus> statuses;
    QList<double> progress_;
};

class FileDownloadServiceTest : public ::testing::Test {
protected:
    DownloadTask task(const QString &name = QStringLiteral("setup.exe")) const {
        DownloadTask task;
        task.taskId = QStringLiteral("ModuleType.nerinDepth3d_2.4.0.0");
        task.url = server.url(QStringLiteral("setup.exe"));
        task.filename = name;
        task.directory = dir.path();
        return task;
    }
    QByteArray downloaded(const QString &name = QStringLiteral("setup.exe")) const {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    qint64 partSize() const {
        // QFileInfo gives 0 for a missing file, so before the first bytes and after cleanup this
        // is 0.
        return QFileInfo(PartialDownload::partPath(dir.path(), QStringLiteral("setup.exe"))).size();
    }
    bool nothingLeftBehind() const {
        // Only the finished file may remain, so the partial file must have been renamed or
        // removed.
        return QDir(dir.path()).entryList(QDir::Files) == QStringList{"setup.exe"};
    }

    std::unique_ptr<FileDownloadService> makeService() {
        return std::make_unique<FileDownloadService>(DownloadOptions{10ms, 5s});
    }

    QTemporaryDir dir;
    test::RangeFileServer server;
    // Declared after dir and server, so the service is destroyed before the server and the folder
    // it writes to.
    std::unique_ptr<FileDownloadService> service = makeService();
    Reports reports{*service};
};

TEST_F(FileDownloadServiceTest, AWholeDownloadLandsUnderItsNameWithRisingProgress) {
    // Three full 1 MiB pieces and a 17-byte tail, so the last piece is short.
    const QByteArray content = patterned(3 * 1024 * 1024 + 17);
    server.serveContent(QStringLiteral("setup.exe"), content);
    // A piece at a time, each once the last one was reported, so that the reports do not depend on
    // how the socket happens to group the bytes on a loaded machine.
    server.script(ReplyScript{0, -1, 1024 * 1024});
    ASSERT_TRUE(service->enqueue(task()));
    // Each turn waits for a new progress report (or completion) before releasing the next piece,
    // so there is one report per piece.
    while (!reports.has(DownloadTaskStatus::complete)) {
        const qsizetype seen = reports.progress_.size();
        ASSERT_TRUE(eventually(
            [&] { return reports.progress_.size() > seen || reports.has(DownloadTaskStatus::complete); }));
        server.release();
    }
    EXPECT_EQ(reports.statuses.first(), DownloadTaskStatus::enqueued);
    EXPECT_EQ(reports.statuses.at(1), DownloadTaskStatus::running);
    EXPECT_EQ(reports.last(), DownloadTaskStatus::complete);
    EXPECT_EQ(downloaded(), content);
    EXPECT_TRUE(nothingLeftBehind());
    ASSERT_FALSE(reports.progress_.isEmpty());
    EXPECT_EQ(reports.progress_.last(), 1.0);
    // Progress never goes back, and at least three reports arrive across the four pieces.
    EXPECT_TRUE(std::is_sorted(reports.progress_.begin(), reports.progress_.end()));
    EXPECT_GE(reports.progress_.size(), 3);
    // The first request has nothing stored yet, so it sends no Range header.
    EXPECT_TRUE(server.requests().first().range.isEmpty());
}

TEST_F(FileDownloadServiceTest, PauseKeepsThePartAndResumeAsksOnlyForTheRest) {
    const QByteArray content = patterned(600 * 1024);
    server.serveContent(QStringLiteral("setup.exe"), content);
    server.script(test::heldReply);
    ASSERT_TRUE(service->enqueue(task()));
    // The test waits until more than 64 KiB are on disk, so the pause has a real part file to
    // keep.
    ASSERT_TRUE(eventually([&] { return partSize() > 64 * 1024; }));
    EXPECT_TRUE(service->pause(task()));
    ASSERT_TRUE(eventually([&] { return reports.last() == DownloadTaskStatus::paused; }));
    const qint64 kept = partSize();
    EXPECT_GT(kept, 0);
    // Pausing a task that is already paused is refused.
    EXPECT_FALSE(service->pause(task()));

    ASSERT_TRUE(service->resume(task()));
    ASSERT_TRUE(eventually([&] { return reports.last() == DownloadTaskStatus::complete; }));
    EXPECT_EQ(downloaded(), content);
    EXPECT_TRUE(nothingLeftBehind());
    const test::ServedRequest &last = server.requests().last();
    EXPECT_TRUE(last.range.startsWith("bytes=")) << last.range.constData();
    // mid(6) drops "bytes=" and chopped(1) drops the trailing '-', so "bytes=102400-" gives
    // 102400.
    EXPECT_GE(last.range.mid(6).chopped(1).toLongLong(), kept);
    // The resume repeats the validator the server first sent, so the server can tell whether the
    // file changed.
    EXPECT_EQ(last.ifRange, QByteArray("\"1\""));
}

TEST_F(FileDownloadServiceTest, CancelEndsARunningOrPausedTaskAndRemovesWhatItWrote) {
    server.serveContent(QStringLiteral("setup.exe"), patterned(600 * 1024));
    const auto folder = [this] {
        return QDir(dir.path()).entryList(QDir::Files);
    };
    // The same steps run twice, first canceling a running task, then a paused one.
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        // Cleared each round, so has(canceled) below only sees this round's reports.
        reports.statuses.clear();
        server.script(test::heldReply);
        ASSERT_TRUE(service->enqueue(task()));
        ASSERT_TRUE(eventually([&] { return partSize() > 64 * 1024; }));
        if (paused) {
            EXPECT_TRUE(service->pause(task()));
            ASSERT_TRUE(eventually([&] { return reports.last() == DownloadTaskStatus::paused; }));
        }
        EXPECT_TRUE(service->cancel(task()));
        ASSERT_TRUE(eventually([&] { return folder().isEmpty(); })) << folder().join(' ').toStdString();
        // A running task reports its end; a paused one had already ended.
        if (!paused) {
            ASSERT_TRUE(eventually([&] { return reports.has(DownloadTaskStatus::canceled); }));
            EXPECT_EQ(folder(), QStringList());
        }
        // A canceled task has nothing left to resume.
        EXPECT_FALSE(service->resume(task()));
    }
    // Cancel applies the same name check as enqueue and resume.
    EXPECT_FALSE(service->cancel(task(QStringLiteral("../setup.exe"))));
}

TEST_F(FileDownloadServiceTest, ARestartContinuesFromThePartialFile) {
    const QByteArray content = patterned(600 * 1024, 'k');
    server.serveContent(QStringLiteral("setup.exe"), content);
    server.script(test::heldReply);
    ASSERT_TRUE(service->enqueue(task()));
    ASSERT_TRUE(eventually([&] { return partSize() > 64 * 1024; }));
    // The application ends in the middle of the transfer.
    service.reset();
    const qint64 kept = partSize();
    ASSERT_GT(kept, 0);

    service = makeService();
    Reports again(*service);
    ASSERT_TRUE(service->resume(task()));
    ASSERT_TRUE(eventually([&] { return again.last() == DownloadTaskStatus::complete; }));
    EXPECT_EQ(downloaded(), content);
    // Nothing is written after the old service is gone, so the new Range starts exactly at the
    // kept size.
    EXPECT_EQ(server.requests().last().range, "bytes=" + QByteArray::number(kept) + '-');
}

TEST_F(FileDownloadServiceTest, AFileChangedOnTheServerStartsAgainFromZero) {
    server.serveContent(QStringLiteral("setup.exe"), patterned(600 * 1024, 'a'));
    server.script(test::heldReply);
    ASSERT_TRUE(service->enqueue(task()));
    ASSERT_TRUE(eventually([&] { return partSize() > 64 * 1024; }));
    service->pause(task());
    ASSERT_TRUE(eventually([&] { return reports.last() == DownloadTaskStatus::paused; }));

    const QByteArray changed = patterned(300 * 1024, 'z');
    // The content changes while the task is paused, so the stored part no longer matches the
    // server's file.
    server.serveContent(QStringLiteral("setup.exe"), changed);
    ASSERT_TRUE(service->resume(task()));
    ASSERT_TRUE(eventually([&] { return reports.last() == DownloadTaskStatus::complete; }));
    EXPECT_EQ(downloaded(), changed);
    // The resume still sends If-Range; the server's full reply replaces the part, and the result
    // equals the new content.
    EXPECT_EQ(server.requests().last().ifRange, QByteArray("\"1\""));
}

TEST_F(FileDownloadServiceTest, FailuresAreRetriedWithBackOffThenReported) {
    const QByteArray content = patterned(400 * 1024);
    server.serveContent(QStringLiteral("setup.exe"), content);

    // A server error, then a connection cut in the middle of the body: both tried again, the
    // second one continuing from what had arrived.
    server.script(ReplyScript{500});
    // Status 0 with a cut at 100 * 1024 bytes: the body stops after 102400 bytes, which the retry
    // then asks for.
    server.script(ReplyScript{0, 100 * 1024});
    ASSERT_TRUE(service->enqueue(task()));
    ASSERT_TRUE(eventually([&] { return reports.last() == DownloadTaskStatus::complete; }));
    EXPECT_EQ(reports.statuses.count(DownloadTaskStatus::waitingToRetry), 2);
    EXPECT_EQ(downloaded(), content);
    // Three requests: the 500, the cut-off body, and the retry that finished it.
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests().at(2).range, QByteArray("bytes=102400-"));

    // Four failures exhaust three retries.
    reports.statuses.clear();
    for (int i = 0; i < 4; ++i) {
        // One more failure than there are retries, so the last one is reported.
        server.script(ReplyScript{503});
    }
    ASSERT_TRUE(service->enqueue(task(QStringLiteral("other.exe"))));
    ASSERT_TRUE(eventually([&] { return reports.last() == DownloadTaskStatus::failed; }));
    EXPECT_EQ(reports.statuses.count(DownloadTaskStatus::waitingToRetry), 3);
    // A failed task leaves no file under its name.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.exe"))));
}

TEST_F(FileDownloadServiceTest, AMissingFileIsNotFoundAndLeavesNothing) {
    // No content is served for this name, so the server answers not found, which is reported
    // without retrying.
    ASSERT_TRUE(service->enqueue(task()));
    ASSERT_TRUE(eventually([&] { return reports.last() == DownloadTaskStatus::notFound; }));
    EXPECT_FALSE(reports.has(DownloadTaskStatus::waitingToRetry));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(service->resume(task()));
}

TEST_F(FileDownloadServiceTest, NamesThatAreNotPlainAreRefused) {
    // Empty, dot and dot-dot names, paths with either separator, a drive prefix, and an embedded
    // NUL character.
    const QString names[] = {QString(),
                             QStringLiteral("."),
                             QStringLiteral(".."),
                             QStringLiteral("../setup.exe"),
                             QStringLiteral("a/setup.exe"),
                             QStringLiteral("a\\setup.exe"),
                             QStringLiteral("C:setup.exe"),
                             QStringLiteral("set") + QChar(0) + QStringLiteral("up.exe")};
    for (const QString &name : names) {
        EXPECT_FALSE(service->enqueue(task(name))) << name.toStdString();
        EXPECT_FALSE(service->resume(task(name))) << name.toStdString();
    }
    // Gives any queued request or signal a chance to arrive before the checks that none did.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(reports.statuses.isEmpty());
}

} // namespace
} // namespace stelo
