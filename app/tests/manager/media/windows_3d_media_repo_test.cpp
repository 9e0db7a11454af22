/*
 * Exercises Windows3DMediaRepo's import of picked local files. Each file is probed for size,
 * splice and format and given a JPEG thumbnail. Its record is then written through a
 * DatabaseManager in a temporary folder, and the in-memory list is reloaded. The fixture links the
 * repo to that manager through Windows3DMediaServices, and the test clips are generated with
 * ffmpeg into a temporary videos folder. The cases cover probed fields and pictures, files with no
 * video, files the readers cannot finish, a missing MediaInfo library, equal names in two folders,
 * and duplicates, updates and removals.
 */
#include "dimension/dimension.h"
#include "manager/database/database_manager.h"
#include "manager/media/windows_3d_media_repo.h"

#include "support/await.h"
#include "support/damaged_video.h"
#include "support/eventually.h"
#include "support/media_reader_program.h"
#include "support/resource_use.h"
#include "support/temp_prefix.h"
#include "support/test_clips.h"
#include "support/test_fifo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stelo {
namespace {

// Builds a PickedFile from the file name, the full path and the size on disk.
PickedFile picked(const QString &path) {
    const QFileInfo info(path);
    return {info.fileName(), path, info.size()};
}

// The MD5 of the whole file is compared before and after the import to show no video was written
// to. A file that cannot be opened gives an empty array.
QByteArray digestOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5)
                                          : QByteArray();
}

class Windows3DMediaRepoTest : public ::testing::Test {
protected:
    // database.init is awaited before repo->init. The repo itself was already constructed, with
    // services(), during member initialisation.
    void SetUp() override {
        Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
        ASSERT_TRUE(test::await(database.init()));
        ASSERT_TRUE(test::await(repo->init()));
        ASSERT_TRUE(QDir().mkpath(videos()));
    }

    // services.database is a lambda that returns the manager's database each time it is called.
    // The library list can be replaced, which is how one test points the repo at a MediaInfo
    // library that is not there.
    Windows3DMediaServices services(QStringList libraryFiles = MediaInfoLibrary::defaultFileNames()) {
        Windows3DMediaServices services;
        services.awaitedManagers = {&database};
        // The lambda captures this, so the services must not outlive the fixture.
        services.database = [this]() -> LocalDatabase & {
            return database.database();
        };
        services.mediaInfoLibraryFiles = std::move(libraryFiles);
        services.mediaReader.program = test::mediaReaderProgram();
        return services;
    }

    QString videos() const { return folder.path() + QStringLiteral("/videos"); }

    // Makes a one-second, 25 fps testsrc clip of the given size. An empty path means ffmpeg
    // failed; this is reported here but does not stop the test.
    QString video(const QString &fileName, const QString &size = QStringLiteral("320x180")) const {
        const QString path = test::makeVideo(videos() + QLatin1Char('/') + fileName,
                                             QStringLiteral("testsrc=s=") + size, 1.0, 25);
        EXPECT_FALSE(path.isEmpty()) << "ffmpeg could not write " << fileName.toStdString();
        return path;
    }

    // Every file in one call is added with the same is3D flag.
    void add(const QList<QString> &paths, bool is3D) {
        QList<PickedFile> files;
        for (const QString &path : paths) {
            files << picked(path);
        }
        test::await(repo->addLocalMedia(files, is3D));
    }

    // Linear search by full path; returns null when no record has that path.
    Windows3DMediaPtr find(const QString &path) const {
        for (const Windows3DMediaPtr &media : repo->mediaList()) {
            if (media->path == path) {
                return media;
            }
        }
        return nullptr;
    }

    // Declaration order is construction order. The manager needs databaseDir first, and the repo's
    // initialiser calls services(), which needs database to exist already.
    test::TempPrefix prefix;
    QTemporaryDir folder;
    QTemporaryDir databaseDir;
    DatabaseManager database{databaseDir.path()};
    std::unique_ptr<Windows3DMediaRepo> repo = std::make_unique<Windows3DMediaRepo>(services());
};

TEST_F(Windows3DMediaRepoTest, ProbesFramesAndDrawsAThumbnailForEachFile) {
    struct Case {
        QString fileName;
        QString size;
        std::optional<Win3dMediaSplice> splice;
        QString format;
    };
    // Splice follows the frame shape. 3840x1080 (32:9) reads as full, while 2160x1080 (2:1),
    // 1920x1080 and 320x180 read as half. format is the codec name the probe reports for each
    // generated container.
    const QList<Case> cases{
        {QStringLiteral("wide.mp4"), QStringLiteral("3840x1080"), Win3dMediaSplice::full,
         QStringLiteral("AVC")},
        {QStringLiteral("exact.mp4"), QStringLiteral("2160x1080"), Win3dMediaSplice::half,
         QStringLiteral("AVC")},
        {QStringLiteral("normal.mp4"), QStringLiteral("1920x1080"), Win3dMediaSplice::half,
         QStringLiteral("AVC")},
        {QStringLiteral("clip.avi"), QStringLiteral("320x180"), Win3dMediaSplice::half,
         QStringLiteral("MPEG-4 Visual")},
        {QStringLiteral("clip.flv"), QStringLiteral("320x180"), Win3dMediaSplice::half,
         QStringLiteral("Sorenson Spark")},
        {QStringLiteral("clip.mkv"), QStringLiteral("320x180"), Win3dMediaSplice::half,
         QStringLiteral("AVC")},
        {QStringLiteral("clip.mov"), QStringLiteral("320x180"), Win3dMediaSplice::half,
         QStringLiteral("AVC")},
        {QStringLiteral("clip.mpeg"), QStringLiteral("320x180"), Win3dMediaSplice::half,
         QStringLiteral("MPEG Video")},
        {QStringLiteral("clip.webm"), QStringLiteral("320x180"), Win3dMediaSplice::half,
         QStringLiteral("VP9")},
        {QStringLiteral("clip.wmv"), QStringLiteral("320x180"), Win3dMediaSplice::half,
         QStringLiteral("MPEG-4 Visual")},
        // The readers are asked one line at a time: a name may hold a line break.
        {QStringLiteral("-line\nbreak.mp4"), QStringLiteral("320x180"), Win3dMediaSplice::half,
         QStringLiteral("AVC")},
    };
    // Digests are taken before the add so any change to a video would show afterwards.
    QStringList paths;
    QHash<QString, QByteArray> digests;
    for (const Case &entry : cases) {
        paths << video(entry.fileName, entry.size);
        digests.insert(paths.last(), digestOf(paths.last()));
    }
    // The spy is attached before the add so every reload is counted.
    QSignalSpy reloads(repo.get(), &Windows3DMediaRepo::mediaListChanged);
    add(paths, true);

    // One write and one reload per file, in the order of adding.
    EXPECT_EQ(reloads.size(), cases.size());
    ASSERT_EQ(repo->mediaList().size(), cases.size());
    // The list keeps adding order, so entry i matches case i.
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const Case &entry = cases.at(index);
        SCOPED_TRACE(entry.fileName.toStdString());
        const Windows3DMedia &media = *repo->mediaList().at(index);
        const QStringList size = entry.size.split(QLatin1Char('x'));
        EXPECT_EQ(media.name, entry.fileName);
        EXPECT_EQ(media.path, paths.at(index));
        EXPECT_EQ(media.fileSize, QFileInfo(paths.at(index)).size());
        EXPECT_EQ(media.is3D, true);
        EXPECT_EQ(media.videoWidth, size.at(0).toLongLong());
        EXPECT_EQ(media.videoHeight, size.at(1).toLongLong());
        EXPECT_EQ(media.spliceType, entry.splice);
        EXPECT_EQ(media.encodeFormat, entry.format);
        // "1 s 0 ms" is no plain number.
        EXPECT_EQ(media.videoLength, std::nullopt);
        ASSERT_TRUE(media.videoThumbnailPath.has_value());
        // The picture's path comes from thumbnailPathFor(path). It must be a JPEG no larger than
        // 300 px on its longer side.
        EXPECT_EQ(*media.videoThumbnailPath, Windows3DMediaRepo::thumbnailPathFor(media.path));
        QImageReader thumbnail(*media.videoThumbnailPath);
        EXPECT_EQ(thumbnail.format(), QByteArray("jpeg"));
        const QSize pictureSize = thumbnail.size();
        EXPECT_GT(pictureSize.width(), 0);
        EXPECT_LE(std::max(pictureSize.width(), pictureSize.height()), 300);
        EXPECT_EQ(digestOf(media.path), digests.value(media.path)) << "a video file was changed";
    }

    // What a fresh connection reads from the file is what the list holds.
    auto reopened =
        test::await(LocalDatabase::open(databaseDir.path() + QLatin1Char('/') + DatabaseManager::fileName()));
    const auto stored = test::await(reopened->windows3DMedias().readAll());
    ASSERT_EQ(stored.size(), repo->mediaList().size());
    for (qsizetype index = 0; index < stored.size(); ++index) {
        EXPECT_EQ(*stored.at(index), *repo->mediaList().at(index));
    }
}

TEST_F(Windows3DMediaRepoTest, FilesWithoutAVideoAreStoredWithoutSizeOrPicture) {
    // Both files have video extensions but hold no video stream: one is text and one is empty.
    const QString text = test::writeFileAt(videos() + QStringLiteral("/notes.mp4"), "not a video at all\n");
    const QString empty = test::writeFileAt(videos() + QStringLiteral("/empty.mkv"), QByteArray());
    add({text, empty}, false);

    ASSERT_EQ(repo->mediaList().size(), 2);
    for (const Windows3DMediaPtr &media : repo->mediaList()) {
        SCOPED_TRACE(media->name.toStdString());
        // The probe opened the file: the format is known, the frame is not.
        EXPECT_EQ(media->is3D, false);
        EXPECT_EQ(media->videoWidth, std::nullopt);
        EXPECT_EQ(media->videoHeight, std::nullopt);
        EXPECT_EQ(media->spliceType, std::nullopt);
        EXPECT_EQ(media->videoThumbnailPath, std::nullopt);
        // No thumbnail file is left behind for them either.
        EXPECT_FALSE(QFileInfo::exists(Windows3DMediaRepo::thumbnailPathFor(media->path)));
    }
    EXPECT_EQ(test::readFileAt(text), QByteArray("not a video at all\n"));
}

// MediaInfo never ends on the damaged file and grows while it reads, and opening a FIFO waits for
// a writer: the add still ends, with both under "Undefined format", the FIFO never opened for
// reading, and this process no larger. The reader's limits are the application's own: a shorter
// time would leave too little for the ordinary file's read, which includes a new reader's start.
TEST_F(Windows3DMediaRepoTest, FilesTheReadersCannotFinishAreListedAsUndefinedFormat) {
    // The ordinary clip shows that a normal read still completes next to the two that never
    // finish.
    const QString ordinary = video(QStringLiteral("ordinary.mov"), QStringLiteral("160x90"));
    const QString damaged = test::makeEndlessEditListVideo(videos() + QStringLiteral("/damaged.mov"));
    ASSERT_FALSE(damaged.isEmpty());
    const QString fifo = videos() + QStringLiteral("/pipe.mp4");
    // TestFifo creates a named pipe at that path; made() is false when creation failed.
    const test::TestFifo pipe(fifo);
    ASSERT_TRUE(pipe.made());

    // PeakGrowth measures how far this process grows from here on; the limit below is 64 << 20
    // bytes, 64 MiB.
    const test::PeakGrowth peak;
    bool added = false;
    // The coroutine sets a flag when the add ends, so the test can poll for the end instead of
    // blocking on the task. The repo and the flag stay alive while task is held.
    auto adding = [](Windows3DMediaRepo *repo, QList<PickedFile> files, bool *added) -> QCoro::Task<> {
        co_await repo->addLocalMedia(std::move(files), true);
        *added = true;
    };
    auto task = adding(repo.get(), {picked(ordinary), picked(damaged), picked(fifo)}, &added);
    // A bound, not a measure: without the limits the add never ends.
    ASSERT_TRUE(test::eventually([&added] { return added; }));
    EXPECT_LT(peak.bytes(), std::size_t{64} << 20);

    ASSERT_EQ(repo->mediaList().size(), 3);
    ASSERT_NE(find(ordinary), nullptr);
    EXPECT_EQ(find(ordinary)->is3D, true);
    EXPECT_EQ(find(ordinary)->videoWidth, 160);
    for (const QString &path : {damaged, fifo}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_NE(find(path), nullptr);
        // The damaged file and the FIFO keep is3D and spliceType null even though the add asked
        // for 3D, while the ordinary clip gets both.
        EXPECT_EQ(find(path)->is3D, std::nullopt);
        EXPECT_EQ(find(path)->spliceType, std::nullopt);
    }
    EXPECT_EQ(find(fifo)->videoThumbnailPath, std::nullopt);
    // A writer finds no reader waiting.
    EXPECT_EQ(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK), -1);
    EXPECT_EQ(errno, ENXIO);
}

TEST_F(Windows3DMediaRepoTest, WithoutTheMediaInfoLibraryTheRecordIsStillStored) {
    // Replaces the fixture's repo with one whose only library path does not exist; the old repo is
    // destroyed by the assignment.
    repo = std::make_unique<Windows3DMediaRepo>(services({QStringLiteral("/nonexistent/libmediainfo.so.0")}));
    ASSERT_TRUE(test::await(repo->init()));
    const QString first = video(QStringLiteral("first.mp4"));
    const QString second = video(QStringLiteral("second.mp4"));
    add({first, second}, true);

    ASSERT_EQ(repo->mediaList().size(), 2);
    const Windows3DMedia &media = *repo->mediaList().first();
    EXPECT_EQ(media.path, first);
    // Without the library every probed field stays null, including is3D, even though the add asked
    // for 3D.
    EXPECT_EQ(media.is3D, std::nullopt);
    EXPECT_EQ(media.videoWidth, std::nullopt);
    EXPECT_EQ(media.encodeFormat, std::nullopt);
    EXPECT_EQ(media.spliceType, std::nullopt);
    // The picture does not need the probe.
    EXPECT_TRUE(media.videoThumbnailPath.has_value());
}

TEST_F(Windows3DMediaRepoTest, SameNamesInTwoFoldersGetTwoPictures) {
    ASSERT_TRUE(QDir().mkpath(videos() + QStringLiteral("/a")));
    ASSERT_TRUE(QDir().mkpath(videos() + QStringLiteral("/b")));
    // The two clips share a file name but lie in different folders and have different solid
    // colours. Their pictures must differ in both path and centre colour, so the picture name
    // depends on more than the file name.
    const QString red = test::makeVideo(videos() + QStringLiteral("/a/clip.mp4"),
                                        QStringLiteral("color=red:s=320x180"), 1.0, 25);
    const QString blue = test::makeVideo(videos() + QStringLiteral("/b/clip.mp4"),
                                         QStringLiteral("color=blue:s=320x180"), 1.0, 25);
    add({red, blue}, false);

    ASSERT_EQ(repo->mediaList().size(), 2);
    const QString redPicture = repo->mediaList().at(0)->videoThumbnailPath.value_or(QString());
    const QString bluePicture = repo->mediaList().at(1)->videoThumbnailPath.value_or(QString());
    EXPECT_NE(redPicture, bluePicture);
    const QImage redImage(redPicture);
    const QImage blueImage(bluePicture);
    ASSERT_FALSE(redImage.isNull());
    ASSERT_FALSE(blueImage.isNull());
    const QColor redCentre = redImage.pixelColor(redImage.width() / 2, redImage.height() / 2);
    const QColor blueCentre = blueImage.pixelColor(blueImage.width() / 2, blueImage.height() / 2);
    // A centre channel above 200, not exactly 255, leaves room for JPEG colour error.
    EXPECT_GT(redCentre.red(), 200);
    EXPECT_GT(blueCentre.blue(), 200);

    // removeFromDB deletes only the record: the video and its picture stay on disk.
    test::await(repo->removeFromDB(repo->mediaList().first()->id));
    EXPECT_EQ(repo->mediaList().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(red));
    EXPECT_TRUE(QFileInfo::exists(redPicture));
}

TEST_F(Windows3DMediaRepoTest, DuplicatesUpdatesAndRemovals) {
    const QString path = test::writeFileAt(videos() + QStringLiteral("/movie.webm"), "x");
    add({path}, true);
    // Adding the same path with the same flag a second time keeps a single record.
    add({path}, true);
    ASSERT_EQ(repo->mediaList().size(), 1);
    // The same file in the other format is another record.
    add({path}, false);
    ASSERT_EQ(repo->mediaList().size(), 2);
    const QList<PickedFile> none;
    // An empty list adds nothing and leaves the list as it was.
    test::await(repo->addLocalMedia(none, true));
    EXPECT_EQ(repo->mediaList().size(), 2);

    Windows3DMedia changed = *repo->mediaList().first();
    changed.is3D = false;
    // update writes the changed copy. The first entry then equals it, so the update keeps the
    // entry's place in the list.
    test::await(repo->update(changed));
    ASSERT_EQ(repo->mediaList().size(), 2);
    EXPECT_EQ(*repo->mediaList().first(), changed);

    const qint64 firstId = repo->mediaList().first()->id;
    const qint64 lastId = repo->mediaList().last()->id;
    test::await(repo->removeFromDB(firstId));
    test::await(repo->removeFromDB(lastId));
    EXPECT_TRUE(repo->mediaList().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));

    // Added again: a new record with a new id.
    add({path}, true);
    ASSERT_EQ(repo->mediaList().size(), 1);
    // The new id is larger than the last one removed, so an id is not handed out again after its
    // record is removed.
    EXPECT_GT(repo->mediaList().first()->id, lastId);
}

} // namespace
} // namespace stelo
