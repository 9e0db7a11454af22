/*
 * Checks that DemoVideos::write draws its clips under drive C and records them in the
 * application's local database. A second write must keep the clips' modification time and add no
 * duplicate records. The test then opens the database file the application uses and reads every
 * Windows 3D media record. It summarises each record as name, 2D or 3D, full or half splice, and
 * whether its thumbnail file exists.
 */
#include "demo_videos.h"
#include "dimension/dimension.h"
#include "manager/database/database_manager.h"
#include "manager/database/local_database.h"
#include "utils/windows/windows_utils.h"

#include "support/await.h"
#include "support/temp_prefix.h"

#include <QDateTime>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(DemoVideos, DrawsTheClipsOnceAndAddsThemToTheLibraryOnce) {
    test::TempPrefix prefix;
    Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
    devbackend::DemoVideos::write(prefix.root());
    const QString clip = prefix.driveC() + QStringLiteral("/demo_videos/Aurora SBS.mp4");
    const QDateTime drawn = QFileInfo(clip).lastModified();
    // A second start finds its clips and its records.
    devbackend::DemoVideos::write(prefix.root());
    // An unchanged modification time shows that the second start found the clip and did not draw
    // it again.
    EXPECT_EQ(QFileInfo(clip).lastModified(), drawn);

    auto database = test::await(LocalDatabase::open(WindowsUtils::getApplicationSupportDir() +
                                                    QLatin1Char('/') + DatabaseManager::fileName()));
    const auto medias = test::await(database->windows3DMedias().readAll());
    QStringList summary;
    for (const auto &media : medias) {
        // A record with no is3D value counts as 2D, and any splice type other than full prints as
        // half.
        summary << QStringLiteral("%1 %2 %3 %4")
                       .arg(media->name, media->is3D.value_or(false) ? "3D" : "2D",
                            media->spliceType == Win3dMediaSplice::full ? "full" : "half",
                            media->videoThumbnailPath && QFileInfo(*media->videoThumbnailPath).isFile()
                                ? "picture"
                                : "none");
    }
    // The list is exact, so a duplicate row from the second write would also make this fail.
    EXPECT_EQ(summary, QStringList({"Colour Bars.mp4 2D half picture", "Test Pattern.mkv 2D half picture",
                                    "Aurora SBS.mp4 3D half picture", "城市夜景 3D.mp4 3D full picture"}));
}

} // namespace
} // namespace stelo
