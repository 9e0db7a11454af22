#include "utils/file/bounded_read.h"
#include "utils/file/file_sha256.h"

#include "support/eventually.h"
#include "support/test_fifo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>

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

// What is not a regular file is refused at once, whatever the link to it says: a FIFO would
// otherwise hold the reader until a writer comes, a device would be read to the limit.
TEST(ReadFileBounded, OnlyRegularFilesAreReadAndNothingWaits) {
    QTemporaryDir dir;
    const QString fifoPath = dir.filePath(QStringLiteral("vortia_list.json"));
    const test::TestFifo fifo(fifoPath);
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(fifoPath, dir.filePath(QStringLiteral("to_fifo.acf"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("to_device.item"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.vdf")));

    for (const QString &name : {QStringLiteral("vortia_list.json"), QStringLiteral("to_fifo.acf"),
                                QStringLiteral("to_device.item"), QStringLiteral("folder.vdf")}) {
        SCOPED_TRACE(name.toStdString());
        auto reading = std::async(std::launch::async, [path = dir.filePath(name)] {
            QString error;
            const bool read = readFileBounded(path, 1 << 20, &error).has_value();
            return std::make_pair(read, error);
        });
        const bool ended =
            reading.wait_for(std::chrono::milliseconds(test::kFramesWaitMs)) == std::future_status::ready;
        EXPECT_TRUE(ended) << "the read waits on the FIFO";
        fifo.release();
        const auto [read, error] = reading.get();
        EXPECT_FALSE(read);
        EXPECT_EQ(error, QStringLiteral("not a regular file"));
    }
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
    const test::TestFifo pipe(fifo);
    ASSERT_TRUE(pipe.made());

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
            pipe.release();
            FAIL() << "the open waited for a writer";
        }
        const auto [opened, error] = opening.get();
        EXPECT_EQ(opened, entry.opens);
        EXPECT_EQ(error.isEmpty(), entry.opens) << error.toStdString();
    }
}

// The readers that open a path they or their caller looked at before (a game folder's file,
// hashed or compared) read only a regular file, and a FIFO put there is refused at once.
TEST(OpenRegularFile, ReadersOfOutsideFilesReadRegularFilesOnlyAndNeverWait) {
    QTemporaryDir dir;
    const QString regular = dir.filePath(QStringLiteral("settings.ini"));
    QFile file(regular);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("abc"), 3);
    file.close();
    const QString fifo = dir.filePath(QStringLiteral("pipe.ini"));
    const test::TestFifo pipe(fifo);
    ASSERT_TRUE(pipe.made());

    const struct {
        const char *name;
        std::function<std::optional<QByteArray>(const QString &)> read;
    } readers[] = {
        {"openRegularFile into a QFile",
         [](const QString &path) -> std::optional<QByteArray> {
             QFile opened;
             if (!openRegularFile(opened, path)) {
                 return std::nullopt;
             }
             return opened.readAll();
         }},
        {"fileSha256",
         [](const QString &path) -> std::optional<QByteArray> {
             const std::optional<QString> hash = fileSha256(path);
             return hash ? std::optional(hash->toLatin1()) : std::nullopt;
         }},
    };
    const QByteArray abcSha256("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    for (const auto &reader : readers) {
        const struct {
            QString path;
            std::optional<QByteArray> read;
        } cases[] = {
            {regular, std::string_view(reader.name) == "fileSha256" ? abcSha256 : QByteArray("abc")},
            {fifo, std::nullopt},
            {dir.path(), std::nullopt},
        };
        for (const auto &entry : cases) {
            SCOPED_TRACE(std::string(reader.name) + " " + entry.path.toStdString());
            auto reading =
                std::async(std::launch::async, [&reader, &entry] { return reader.read(entry.path); });
            // A bound, not a measure: a blocking open never ends while nobody writes.
            if (reading.wait_for(std::chrono::milliseconds(test::kFramesWaitMs)) !=
                std::future_status::ready) {
                pipe.release();
                FAIL() << "the open waited for a writer";
            }
            EXPECT_EQ(reading.get(), entry.read);
        }
    }
}

} // namespace
} // namespace stelo
