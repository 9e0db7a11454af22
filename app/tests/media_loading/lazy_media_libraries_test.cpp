// The video libraries stay out of the process until a video is played or a thumbnail is drawn,
// and a library that cannot be loaded is an error, not a crash. The loading is watched in a child
// process of its own: any earlier test of this program may have loaded them already.

#include "support/eventually.h"
#include "utils/media/player.h"
#include "utils/media/video_thumbnailer.h"

#include "media/mpv_library.h"
#include "media/thumbnailer_library.h"

#include "support/await.h"
#include "support/child_test.h"
#include "support/test_clips.h"
#include "support/video_host.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace stelo {
namespace {

using ::testing::HasSubstr;

// Whether a file whose name starts with `library` is mapped into this process.
bool mapped(const QString &library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read /proc/self/maps";
        return false;
    }
    const QList<QByteArray> lines = maps.readAll().split('\n');
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QByteArray &line) {
        const QString path = QString::fromUtf8(line.mid(line.indexOf('/')));
        return line.contains('/') && QFileInfo(path).fileName().startsWith(library);
    });
}

// Runs only as the child of the test below, in a process where nothing played yet.
TEST(LazyMediaLibrariesChild, DISABLED_LoadedOnlyWhenAVideoPlaysOrAThumbnailIsDrawn) {
    test::VideoHost &host = test::VideoHost::instance();
    ASSERT_TRUE(host.error().isEmpty()) << host.error().toStdString();
    for (const char *library : {"libmpv.so", "libavcodec.so", "libffmpegthumbnailer.so"}) {
        EXPECT_FALSE(mapped(QString::fromLatin1(library))) << library << " is loaded at start";
    }

    const QString clip =
        test::makeClip(host.folder(), QStringLiteral("lazy"), QStringLiteral("testsrc=s=160x90"), 2);
    ASSERT_FALSE(clip.isEmpty());
    Player player({QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("error")});
    test::await(player.open({{{clip, {}}}, 0}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.position() > 200; }, test::kFramesWaitMs));
    EXPECT_TRUE(mapped(QStringLiteral("libmpv.so")));
    EXPECT_TRUE(mapped(QStringLiteral("libavcodec.so")));
    EXPECT_FALSE(mapped(QStringLiteral("libffmpegthumbnailer.so")));

    VideoThumbnailRequest request;
    request.sourcePath = clip;
    request.destinationPath = host.folder() + QStringLiteral("/thumbnails/lazy.jpg");
    ASSERT_TRUE(writeVideoThumbnail(request));
    EXPECT_TRUE(mapped(QStringLiteral("libffmpegthumbnailer.so")));
    EXPECT_GT(QFileInfo(request.destinationPath).size(), 0);
}

TEST(LazyMediaLibraries, LoadedOnlyWhenAVideoPlaysOrAThumbnailIsDrawn) {
    test::expectChildTestPasses(QStringLiteral("LazyMediaLibrariesChild.*"));
}

// A library that is not there, and one that is there but is not the one asked for.
TEST(LazyMediaLibraries, ALibraryThatCannotBeLoadedGivesAnErrorEachTime) {
    const struct {
        std::string name;
        std::string error;
    } cases[] = {
        {"libmpv-not-installed.so.9", "libmpv-not-installed.so.9"},
        {"libz.so.1", "libz.so.1 has no function mpv_client_api_version"},
    };
    for (const auto &c : cases) {
        media::MpvLibrary library(c.name);
        EXPECT_EQ(library.functions(), nullptr) << c.name;
        EXPECT_THAT(library.error(), HasSubstr(c.error));
        EXPECT_EQ(library.functions(), nullptr) << "a failed load stays failed";
    }
    media::ThumbnailerLibrary thumbnailer("libffmpegthumbnailer-not-installed.so.9");
    EXPECT_EQ(thumbnailer.functions(), nullptr);
    EXPECT_THAT(thumbnailer.error(), HasSubstr("libffmpegthumbnailer-not-installed.so.9"));
}

TEST(LazyMediaLibraries, TheGeneratorsReasonComesWithAFailedThumbnail) {
    const QString folder = test::VideoHost::instance().folder();
    const QString notAVideo = folder + QStringLiteral("/not_a_video.mp4");
    QFile file(notAVideo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is text");
    file.close();
    VideoThumbnailRequest request;
    request.sourcePath = notAVideo;
    request.destinationPath = folder + QStringLiteral("/thumbnails/not_a_video.jpg");
    try {
        writeVideoThumbnail(request);
        ADD_FAILURE() << "a text file gave a thumbnail";
    } catch (const std::exception &error) {
        EXPECT_THAT(error.what(), HasSubstr("not_a_video.mp4"));
    }
    EXPECT_FALSE(QFile::exists(request.destinationPath + QStringLiteral(".part")));
    EXPECT_FALSE(QFile::exists(request.destinationPath));
}

} // namespace
} // namespace stelo
