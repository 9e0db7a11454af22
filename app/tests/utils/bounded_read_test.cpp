#include "utils/file/bounded_read.h"

#include "support/eventually.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <sys/stat.h>
#include <unistd.h>

namespace stelo {
namespace {

TEST(ReadFileBounded, ReadsWholeFilesUpToTheLimitOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("manifest.acf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    file.close();

    const struct {
        qint64 limit;
        bool read;
    } cases[] = {{4 << 20, true}, {1000, true}, {999, false}, {0, false}};
    for (const auto &entry : cases) {
        QString error;
        const auto bytes = readFileBounded(path, entry.limit, &error);
        EXPECT_EQ(bytes.has_value(), entry.read) << entry.limit;
        if (entry.read) {
            EXPECT_EQ(*bytes, QByteArray(1000, 'x'));
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("over the limit"))) << error.toStdString();
        }
    }
    EXPECT_FALSE(readFileBounded(dir.filePath(QStringLiteral("missing.acf")), 1000));
}

// A file that reports no size but has content (as /proc's do) is read on to the limit, and one that
// turns out longer than the limit is refused.
TEST(ReadFileBounded, FilesLongerThanTheirReportedSizeAreReadToTheLimit) {
    const QString path = QStringLiteral("/proc/self/status");
    const auto whole = readFileBounded(path, 1 << 20);
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(whole->startsWith("Name:"));
    EXPECT_TRUE(whole->contains("\nPid:"));

    QString error;
    EXPECT_FALSE(readFileBounded(path, 10, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("grew"))) << error.toStdString();
}

// Files built into the program are read through Qt's resource system, under the same limit.
TEST(ReadFileBounded, BuiltInFilesAreReadUnderTheLimit) {
    const QString path = QStringLiteral(":/assets/vortia_list.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_EQ(readFileBounded(path, content.size()), content);

    QString error;
    EXPECT_FALSE(readFileBounded(path, content.size() - 1, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("over the limit"))) << error.toStdString();
    EXPECT_FALSE(readFileBounded(QStringLiteral(":/assets/missing.json"), 1000));
}

// Only a regular file opens, and a FIFO without a writer is refused at once rather than waited on.
TEST(OpenRegularFile, OpensRegularFilesOnlyAndNeverWaits) {
    QTemporaryDir dir;
    const QString regular = dir.filePath(QStringLiteral("clip.mp4"));
    QFile file(regular);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const struct {
        QString path;
        bool opens;
    } cases[] = {
        {regular, true}, {fifo, false}, {dir.path(), false}, {dir.filePath(QStringLiteral("none")), false}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.path.toStdString());
        auto opening = std::async(std::launch::async, [&entry] {
            QString error;
            const int fd = openRegularFile(entry.path, &error);
            if (fd >= 0) {
                ::close(fd);
            }
            return std::make_pair(fd >= 0, error);
        });
        // A bound, not a measure: a blocking open never ends while nobody writes.
        if (opening.wait_for(std::chrono::milliseconds(test::kFramesWaitMs)) != std::future_status::ready) {
            QFile writer(entry.path);
            ASSERT_TRUE(writer.open(QIODevice::WriteOnly)); // lets the waiting open go
            FAIL() << "the open waited for a writer";
        }
        const auto [opened, error] = opening.get();
        EXPECT_EQ(opened, entry.opens);
        EXPECT_EQ(error.isEmpty(), entry.opens) << error.toStdString();
    }
}

} // namespace
} // namespace stelo
