/*
 * Drives VideoPageViewModel against a real DatabaseManager in a temporary folder, with a
 * Windows3DMediaRepo on top of it. Records seeded through the store therefore reach the model
 * through the store's own updates. The file picker and the timer come in through VideoPageServices
 * as fakes. The picker records each request and can be held open on a promise, while the timer
 * only records its delay and callback for the test to fire. Each test seeds records, calls init,
 * and reads the tabs, page state or results the page would use.
 */
#include "dimension/dimension.h"
#include "manager/database/database_manager.h"
#include "ui/page/video/video_page_view_model.h"

#include "support/await.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/temp_prefix.h"

#include <QCoroFuture>
#include <QPromise>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <list>

namespace stelo {
namespace {

// Names in list order, so a comparison checks the order as well as the content.
QStringList namesOf(const QList<Windows3DMedia> &medias) {
    QStringList names;
    for (const Windows3DMedia &media : medias) {
        names << media.name;
    }
    return names;
}

class VideoPageViewModelTest : public ::testing::Test {
protected:
    // Dimension is set before the database and the store open, and both inits must succeed before
    // the model is used.
    void SetUp() override {
        Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
        ASSERT_TRUE(test::await(database.init()));
        ASSERT_TRUE(test::await(store.init()));
    }

    // The store waits on the database manager and reads its database through a callback, so
    // database must already exist when this runs.
    Windows3DMediaServices storeServices() {
        Windows3DMediaServices services;
        services.awaitedManagers = {&database};
        services.database = [this]() -> LocalDatabase & {
            return database.database();
        };
        services.mediaInfoLibraryFiles = MediaInfoLibrary::defaultFileNames();
        return services;
    }

    VideoPageServices pageServices() {
        VideoPageServices services;
        services.store = &store;
        // Each request is recorded. With pickerHolds set, a promise is added and the picker stays
        // open until the test finishes it. std::list keeps earlier promises in place as new ones
        // are added, so the reference and its future stay valid.
        services.pickFiles = [this](FilePickRequest request) -> QCoro::Task<std::optional<FilePickerResult>> {
            requests << request;
            if (pickerHolds) {
                QPromise<void> &open = heldPickers.emplace_back();
                open.start();
                const QFuture<void> closed = open.future();
                co_await closed;
            }
            co_return pickerResult;
        };
        // Nothing fires on its own; the test ends a delay by calling a stored callback.
        services.startTimer = [this](std::chrono::milliseconds delay, std::function<void()> callback) {
            timerDelays << delay;
            timers << std::move(callback);
        };
        return services;
    }

    // A stored video; is3D absent means the format is undefined.
    Windows3DMedia seed(const QString &name, std::optional<bool> is3D, qint64 addTimestamp,
                        const QString &path = {}) {
        // The path defaults to "/videos/" plus the name. The method returns the store's last
        // record, taking it to be the one just added, so the copy carries the id the store gave
        // it.
        Windows3DMedia media(name, path.isEmpty() ? QStringLiteral("/videos/") + name : path, 1,
                             addTimestamp);
        media.is3D = is3D;
        test::await(store.update(media));
        return *store.mediaList().last();
    }

    void seedLibrary() {
        // Five records with timestamps 1 to 5 in this order: mixed case, a Chinese name, a leading
        // underscore, and one undefined format.
        seed(QStringLiteral("Alpha.mp4"), true, 1);
        seed(QStringLiteral("beta.mkv"), false, 2);
        seed(QStringLiteral("Gamma.avi"), std::nullopt, 3);
        seed(QStringLiteral("阿凡达.mp4"), true, 4);
        seed(QStringLiteral("_intro.mov"), false, 5);
    }

    // Members are built in declaration order: database comes before store, whose services point at
    // it, and store comes before model, whose services point at store.
    test::TempPrefix prefix;
    QTemporaryDir databaseDir;
    DatabaseManager database{databaseDir.path()};
    Windows3DMediaRepo store{storeServices()};
    QList<FilePickRequest> requests;
    std::optional<FilePickerResult> pickerResult;
    bool pickerHolds = false;
    std::list<QPromise<void>> heldPickers;
    QList<std::chrono::milliseconds> timerDelays;
    QList<std::function<void()>> timers;
    VideoPageViewModel model{pageServices()};
};

TEST_F(VideoPageViewModelTest, TabsHoldTheirFormatInTheChosenOrder) {
    seedLibrary();
    model.init();
    EXPECT_EQ(model.pageState(), PageState::normal);

    struct Case {
        VideoPageTab::Value tab;
        VideoSort::Value sort;
        QStringList names;
    };
    // Date sort puts the newest timestamp first. Alphabetical sort ignores case among the Latin
    // names, puts the Chinese name after them and the underscore name last. The undefined record
    // appears only in the all tab and its own tab.
    const QList<Case> cases{
        {VideoPageTab::all,
         VideoSort::date,
         {"_intro.mov", "阿凡达.mp4", "Gamma.avi", "beta.mkv", "Alpha.mp4"}},
        {VideoPageTab::all,
         VideoSort::alphabetical,
         {"Alpha.mp4", "beta.mkv", "Gamma.avi", "阿凡达.mp4", "_intro.mov"}},
        {VideoPageTab::video3D, VideoSort::date, {"阿凡达.mp4", "Alpha.mp4"}},
        {VideoPageTab::video3D, VideoSort::alphabetical, {"Alpha.mp4", "阿凡达.mp4"}},
        {VideoPageTab::video2D, VideoSort::date, {"_intro.mov", "beta.mkv"}},
        {VideoPageTab::videoUndefined, VideoSort::alphabetical, {"Gamma.avi"}},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(QStringLiteral("tab %1 sort %2").arg(entry.tab).arg(entry.sort).toStdString());
        model.setVideoSort(entry.sort);
        EXPECT_EQ(namesOf(model.getVideo(entry.tab)), entry.names);
    }
    // The maps the page reads carry the record's fields.
    const QVariantMap first = model.videos(VideoPageTab::videoUndefined).first().toMap();
    EXPECT_EQ(first.value("name").toString(), QStringLiteral("Gamma.avi"));
    EXPECT_FALSE(first.contains("is3D"));
}

TEST_F(VideoPageViewModelTest, SearchMatchesNamesPinyinAndInitials) {
    seedLibrary();
    model.init();
    model.setVideoSort(VideoSort::alphabetical);
    // Queries are trimmed and case-insensitive. A Chinese name matches by full pinyin, by initials
    // and by its own characters, and an empty or blank query shows the whole library.
    const QList<QPair<QString, QStringList>> cases{
        {"alp", {"Alpha.mp4"}},
        {"  BETA", {"beta.mkv"}},
        {"fanda", {"阿凡达.mp4"}},
        {"afd", {"阿凡达.mp4"}},
        {"凡", {"阿凡达.mp4"}},
        {"   ", {"Alpha.mp4", "beta.mkv", "Gamma.avi", "阿凡达.mp4", "_intro.mov"}},
        {"", {"Alpha.mp4", "beta.mkv", "Gamma.avi", "阿凡达.mp4", "_intro.mov"}},
        {"zzz", {}},
    };
    for (const auto &[query, names] : cases) {
        SCOPED_TRACE(query.toStdString());
        model.filter(query);
        EXPECT_EQ(namesOf(model.getVideo(VideoPageTab::all)), names);
    }
    // A search that finds nothing leaves the page as it was.
    EXPECT_EQ(model.pageState(), PageState::normal);

    // The search follows the library.
    model.filter(QStringLiteral("an"));
    ASSERT_EQ(namesOf(model.getVideo(VideoPageTab::all)), QStringList{"阿凡达.mp4"});
    test::await(store.removeFromDB(model.getVideo(VideoPageTab::all).first().id));
    EXPECT_TRUE(model.getVideo(VideoPageTab::all).isEmpty());
    seed(QStringLiteral("another.webm"), false, 9);
    seed(QStringLiteral("zeta.webm"), false, 10);
    EXPECT_EQ(namesOf(model.getVideo(VideoPageTab::all)), QStringList{"another.webm"});
}

TEST_F(VideoPageViewModelTest, PageStateFollowsTheLibrary) {
    model.init();
    EXPECT_EQ(model.pageState(), PageState::empty);
    // revision rises when the library changes, while the page state moves from empty to normal.
    const int before = model.revision();
    seed(QStringLiteral("first.mp4"), true, 1);
    EXPECT_EQ(model.pageState(), PageState::normal);
    EXPECT_GT(model.revision(), before);

    // After dispose the model no longer follows the store, so the second record is not seen.
    model.dispose();
    seed(QStringLiteral("second.mp4"), true, 2);
    EXPECT_EQ(model.getVideo(VideoPageTab::all).size(), 1);
}

TEST_F(VideoPageViewModelTest, ChangingTheTabOpensFoldedSectionsAndTheOrderKeepsThem) {
    model.init();
    // Toggling a tab twice leaves it open. Changing the sort keeps the folded set, and selecting a
    // tab empties it.
    model.expandOrCollapseTab(VideoPageTab::video2D);
    model.expandOrCollapseTab(VideoPageTab::videoUndefined);
    model.expandOrCollapseTab(VideoPageTab::videoUndefined);
    EXPECT_EQ(model.collapsedTabs(), QSet<VideoPageTab::Value>{VideoPageTab::video2D});
    model.setVideoSort(VideoSort::alphabetical);
    EXPECT_EQ(model.collapsedTabs().size(), 1);
    model.setSelectTab(VideoPageTab::video3D);
    EXPECT_TRUE(model.collapsedTabs().isEmpty());
    EXPECT_EQ(model.selectTab(), VideoPageTab::video3D);
}

TEST_F(VideoPageViewModelTest, APickBlocksAnotherForThreeSecondsFromItsStart) {
    model.init();
    pickerHolds = true;
    pickerResult = FilePickerResult{{PickedFile{"a.mp4", "/videos/a.mp4", 10}}};
    // The picker is held, so first stays pending. It makes one single-file request with the eight
    // extensions and starts a 3000 ms timer when the pick begins.
    auto first = model.selectLocalFile();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests.first().allowMultiple);
    EXPECT_EQ(requests.first().allowedExtensions,
              QStringList({"avi", "flv", "mkv", "mov", "mp4", "mpeg", "webm", "wmv"}));
    ASSERT_EQ(timerDelays, QList<std::chrono::milliseconds>{std::chrono::milliseconds(3000)});

    // A second click within the guard opens nothing.
    EXPECT_EQ(test::await(model.selectLocalFile()), std::nullopt);
    EXPECT_EQ(requests.size(), 1);

    // When the guard ends, a second picker opens although the first is still open.
    timers.takeFirst()();
    auto second = model.selectLocalFile();
    EXPECT_EQ(requests.size(), 2);
    // Finishing every held promise lets both picks complete, and the first returns the prepared
    // result.
    for (QPromise<void> &open : heldPickers) {
        open.finish();
    }
    const auto picked = test::await(std::move(first));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->files.first().path, QStringLiteral("/videos/a.mp4"));
    test::await(std::move(second));
}

TEST_F(VideoPageViewModelTest, APathAlreadyInTheLibraryIsReportedWhateverItsFormat) {
    seed(QStringLiteral("a.mp4"), false, 1, QStringLiteral("/videos/a.mp4"));
    model.init();
    // Only the first picked file's path counts: the same two files in the other order are not
    // reported, and neither is an empty result. The stored record is 2D.
    const FilePickerResult same{
        {PickedFile{"a.mp4", "/videos/a.mp4", 1}, PickedFile{"b.mp4", "/videos/b.mp4", 1}}};
    const FilePickerResult other{
        {PickedFile{"b.mp4", "/videos/b.mp4", 1}, PickedFile{"a.mp4", "/videos/a.mp4", 1}}};
    EXPECT_TRUE(model.checkVideoAlreadyExist(same));
    EXPECT_FALSE(model.checkVideoAlreadyExist(other));
    EXPECT_FALSE(model.checkVideoAlreadyExist(FilePickerResult{}));
}

TEST_F(VideoPageViewModelTest, OpeningPlaysTheSectionsExistingFiles) {
    QTemporaryDir videos;
    // gone.mp4 is never written, so its record points at a file that does not exist.
    const QString gone = videos.filePath(QStringLiteral("gone.mp4"));
    const QString here = test::writeFileAt(videos.filePath(QStringLiteral("here.mp4")), "v");
    const QString last = test::writeFileAt(videos.filePath(QStringLiteral("last.mp4")), "v");
    const QString flat = test::writeFileAt(videos.filePath(QStringLiteral("flat.mp4")), "v");
    // Timestamps 3, 2 and 1 order the 3D section by date as gone, here, last; flat has an
    // undefined format.
    const Windows3DMedia goneMedia = seed(QStringLiteral("gone.mp4"), true, 3, gone);
    const Windows3DMedia hereMedia = seed(QStringLiteral("here.mp4"), true, 2, here);
    seed(QStringLiteral("last.mp4"), true, 1, last);
    const Windows3DMedia undefined = seed(QStringLiteral("flat.mp4"), std::nullopt, 4, flat);
    model.init();

    // The play list holds the section's files that exist on disk, here and last, with here at
    // index 0; gone is left out.
    const QVariantMap opened = test::await(model.openVideo(VideoPageTab::video3D, hereMedia.id));
    EXPECT_EQ(opened.value("action"), QStringLiteral("play"));
    EXPECT_EQ(opened.value("index").toInt(), 0);
    const QVariantList playList = opened.value("playList").toList();
    ASSERT_EQ(playList.size(), 2);
    EXPECT_EQ(playList.at(0).toMap().value("path").toString(), here);
    EXPECT_EQ(playList.at(1).toMap().value("path").toString(), last);

    // A record whose file is missing gives the action "missing"; one with an undefined format
    // gives "undefined", even from the all tab.
    EXPECT_EQ(test::await(model.openVideo(VideoPageTab::video3D, goneMedia.id)).value("action"),
              QStringLiteral("missing"));
    EXPECT_EQ(test::await(model.openVideo(VideoPageTab::all, undefined.id)).value("action"),
              QStringLiteral("undefined"));
}

TEST_F(VideoPageViewModelTest, FormatChangesAndRemovalsGoToTheLibrary) {
    const Windows3DMedia flat = seed(QStringLiteral("flat.mp4"), std::nullopt, 1);
    const Windows3DMedia deep = seed(QStringLiteral("deep.mp4"), true, 2);
    model.init();

    // Toggling moves undefined to 3D and 3D to 2D. The check waits until the 2D tab holds its one
    // record before reading both tabs.
    model.toggleFormat(flat.id);
    model.toggleFormat(deep.id);
    EXPECT_TRUE(test::eventually([this] { return model.getVideo(VideoPageTab::video2D).size() == 1; }));
    EXPECT_EQ(namesOf(model.getVideo(VideoPageTab::video3D)), QStringList{"flat.mp4"});
    EXPECT_EQ(namesOf(model.getVideo(VideoPageTab::video2D)), QStringList{"deep.mp4"});

    // removeFromAlbum takes the flat record out of the library, leaving only deep.mp4.
    test::await(model.removeFromAlbum(model.getVideo(VideoPageTab::video3D).first()));
    EXPECT_EQ(namesOf(model.getVideo(VideoPageTab::all)), QStringList{"deep.mp4"});
}

} // namespace
} // namespace stelo
