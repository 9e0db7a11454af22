// The player page's state: the playlist it opens, the item it follows, hardware decoding per
// video and the watched-time reports, against the real libmpv player without picture or sound and
// a clock the test moves.

#include "ui/page/video/video_body_page_state.h"
#include "utils/async/owner_guard.h"
#include "utils/media/player.h"

#include "support/eventually.h"
#include "support/test_clips.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace stelo {
namespace {

// Checks the video page state against a silent libmpv player and a clock the fixture owns. The
// static rules for hardware decoding and playlist building are called directly. The fixture wires
// a fresh state to a Player, a microsecond clock read from m_nowUs, and a sink that turns each
// watched-time event into a Report. Tests move m_nowUs by hand and feed setCurrentMediaIndex
// playlists made by at(), so every change of item is a timed step with an exact expected report.
// The playback subclass plays two real clips made once per suite, and the last test checks that
// destroying a Player ends its pending coroutine calls with OwnerGone.
struct Report {
    QString kind;
    qint64 seconds;

    bool operator==(const Report &) const = default;
};

// Lets gtest print a Report in a failed comparison as its kind and whole seconds, for example "3D
// 12s".
std::ostream &operator<<(std::ostream &out, const Report &report) {
    return out << report.kind.toStdString() << " " << report.seconds << "s";
}

// Builds one entry in the shape the page takes from its caller; the name is the file's base name,
// so "/v/a.mp4" gives "a", which the playlist test expects back as the item's title.
QVariantMap video(const QString &path, bool is3D, const QString &format, qint64 width, qint64 height) {
    return {{"name", QFileInfo(path).baseName()},
            {"path", path},
            {"is3D", is3D},
            {"encodeFormat", format},
            {"videoWidth", width},
            {"videoHeight", height}};
}

// Each test gets a new Player and page state; the clock and report sink are replaced before any
// other call, so timing depends only on m_nowUs and every report lands in m_reports.
class VideoBodyPageStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_player = std::make_unique<Player>(m_silent);
        m_state = std::make_unique<VideoBodyPageState>();
        // The state reads time through this lambda, so it sees whatever m_nowUs holds at the
        // moment of the call; tests add to it instead of sleeping.
        m_state->setClock([this] { return m_nowUs; });
        m_state->setReportSink([this](const VideoPlayCompleteEvent &event) {
            m_reports << Report{event.videoContentType, event.playDuration};
            // Every report also checks the event's map order, video_content_type first and
            // play_duration second, so a change in that order fails every test that reports.
            EXPECT_EQ(event.toMap().at(0).first, QStringLiteral("video_content_type"));
            EXPECT_EQ(event.toMap().at(1).first, QStringLiteral("play_duration"));
        });
    }

    void TearDown() override {
        // The state goes before the player it was given; the playback test shows that destroying
        // the state reports and stops that player, so the player must still exist then.
        m_state.reset();
        m_player.reset();
    }

    // Builds the playlist a player would announce: count placeholder paths with index as the
    // current item; at(-1, 0) stands for a player with no current video.
    static Playlist at(int index, int count) {
        Playlist playlist;
        playlist.index = index;
        for (int i = 0; i < count; ++i) {
            playlist.medias.append({QStringLiteral("/videos/%1.mp4").arg(i), {}});
        }
        return playlist;
    }

    // Reads the live hwdec property back from libmpv, which lags the state's request, hence the
    // eventually() waits around it.
    QString hwdec() const { return m_player->getProperty(QStringLiteral("hwdec")).toString(); }

    PlayerConfiguration m_silent{QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("error")};
    std::unique_ptr<Player> m_player;
    std::unique_ptr<VideoBodyPageState> m_state;
    // Reports are differences between two readings, so only the steps tests add matter, not this
    // starting value.
    qint64 m_nowUs = 1'700'000'000'000'000;
    QList<Report> m_reports;
};

TEST(VideoBodyPageStateRules, HardwareDecodingIsOffOnlyForAvcOfFourKAndMore) {
    struct Case {
        std::optional<QString> format;
        std::optional<qint64> width;
        std::optional<qint64> height;
        const char *expected;
    };
    // The cases are consistent with AVC being off when the width is at least 4096 or the height at
    // least 2160: 3840x2159 and 4095x2159 give auto, 4096x1080 gives no, an unknown width with
    // height 2160 still gives no, and both unknown give auto. The format match is case-sensitive
    // ("avc" gives auto) and HEVC stays on auto even at 7680x4320.
    const QList<Case> cases{
        {"AVC", 3840, 2160, "no"}, {"AVC", 3840, 2159, "auto"}, {"HEVC", 7680, 4320, "auto"},
        {"AVC", 4096, 1080, "no"}, {"AVC", 4095, 2159, "auto"}, {"avc", 3840, 2160, "auto"},
        {"AVC", {}, 2160, "no"},   {"AVC", {}, {}, "auto"},     {{}, 7680, 4320, "auto"},
    };
    for (const Case &c : cases) {
        Windows3DMedia media;
        media.encodeFormat = c.format;
        media.videoWidth = c.width;
        media.videoHeight = c.height;
        EXPECT_EQ(VideoBodyPageState::hardwareDecoding(media), QString::fromLatin1(c.expected))
            << c.format.value_or("unset").toStdString() << " " << c.width.value_or(-1) << "x"
            << c.height.value_or(-1);
    }
    // With no media at all, as when the player has no current item, the result is auto.
    EXPECT_EQ(VideoBodyPageState::hardwareDecoding(std::nullopt), QStringLiteral("auto")) << "no video";
}

TEST(VideoBodyPageStateRules, PlaylistItemsCarryTheTitleAndWhetherTheVideoIs3D) {
    // The second entry has no is3D key and the third holds an invalid QVariant; both become false.
    // The full-equality checks show that the extras hold only title and is3D, not the format or
    // size.
    const QVariantList list{video("/v/a.mp4", true, "AVC", 1, 1),
                            QVariantMap{{"name", "b"}, {"path", "/v/b.mp4"}},
                            QVariantMap{{"name", "c"}, {"path", "/v/c.mp4"}, {"is3D", QVariant()}}};
    // The start index 2 is carried over unchanged.
    const Playlist playlist = VideoBodyPageState::playlistOf(list, 2);
    EXPECT_EQ(playlist.index, 2);
    ASSERT_EQ(playlist.medias.size(), 3);
    EXPECT_EQ(playlist.medias[0], (Media{"/v/a.mp4", {{"title", "a"}, {"is3D", true}}}));
    EXPECT_EQ(playlist.medias[1], (Media{"/v/b.mp4", {{"title", "b"}, {"is3D", false}}}));
    EXPECT_EQ(playlist.medias[2].extras.value("is3D"), QVariant(false));
}

// Each setCurrentMediaIndex looks the index up in the list given to setPlayList and sets hwdec for
// that entry: 3840x2160 AVC at index 0 gives no, one row less at index 1 gives auto.
TEST_F(VideoBodyPageStateTest, EachPlaylistChangeSetsHardwareDecodingForItsVideo) {
    m_state->setPlayer(m_player.get());
    m_state->setPlayList(
        {video("/v/big.mp4", false, "AVC", 3840, 2160), video("/v/small.mp4", false, "AVC", 3840, 2159)});
    m_state->setCurrentMediaIndex(at(0, 2));
    EXPECT_TRUE(test::eventually([&] { return hwdec() == QStringLiteral("no"); })) << hwdec().toStdString();
    m_state->setCurrentMediaIndex(at(1, 2));
    EXPECT_TRUE(test::eventually([&] { return hwdec() == QStringLiteral("auto"); })) << hwdec().toStdString();
    m_state->setCurrentMediaIndex(at(0, 2));
    // This is an ASSERT because the last step proves something only if hwdec was no before the
    // empty playlist moves it to auto.
    ASSERT_TRUE(test::eventually([&] { return hwdec() == QStringLiteral("no"); }));
    m_state->setCurrentMediaIndex(at(-1, 0));
    EXPECT_TRUE(test::eventually([&] { return hwdec() == QStringLiteral("auto"); })) << "no video: auto";
}

// Durations are truncated to whole seconds: 12.9 s reports 12, 5.000999 s reports 5, 0.999 s
// reports 0. The kind is that of the video being left: 3D for a, 2D for b.
TEST_F(VideoBodyPageStateTest, EachChangeReportsThePreviousVideoInWholeSecondsAndRestartsTiming) {
    m_state->setPlayList(
        {video("/v/a.mp4", true, "AVC", 1920, 1080), video("/v/b.mp4", false, "HEVC", 1, 1)});
    // Spies on the index signal so the test can show that repeating the current index reports the
    // time without asking the screen to rebuild.
    QSignalSpy indexChanges(m_state.get(), &VideoBodyPageState::currentIndexChanged);

    m_state->setCurrentMediaIndex(at(0, 2));
    EXPECT_TRUE(m_reports.isEmpty()) << "the first video starts timing";
    m_nowUs += 12'900'000;
    m_state->setCurrentMediaIndex(at(1, 2));
    EXPECT_EQ(m_reports, (QList<Report>{{"3D", 12}}));
    EXPECT_EQ(m_state->currentIndex(), 1);
    EXPECT_EQ(m_state->currentMedia().value("name"), QStringLiteral("b"));

    indexChanges.clear();
    m_nowUs += 5'000'999;
    m_state->setCurrentMediaIndex(at(1, 2));
    EXPECT_EQ(m_reports, (QList<Report>{{"3D", 12}, {"2D", 5}}))
        << "the same index again reports and restarts";
    EXPECT_EQ(indexChanges.size(), 0) << "the screen stays as it is";

    m_nowUs += 999'000;
    // Less than a second still gives a report, with 0 seconds, rather than none.
    m_state->setCurrentMediaIndex(at(1, 2));
    EXPECT_EQ(m_reports.last(), (Report{"2D", 0}));
}

TEST_F(VideoBodyPageStateTest, NoVideoAtTheIndexReportsThePreviousOneAndKeepsThePage) {
    m_state->setPlayList({video("/v/a.mp4", true, "AVC", 1, 1)});
    m_state->setCurrentMediaIndex(at(0, 1));
    m_nowUs += 3'000'000;
    // The empty playlist ends the timing of a, 3 s of 3D, yet currentIndex stays 0. The later
    // index 5 has no video in this one-item list, and it reports nothing because no video was
    // being timed since.
    m_state->setCurrentMediaIndex(at(-1, 0));
    EXPECT_EQ(m_reports, (QList<Report>{{"3D", 3}}));
    EXPECT_EQ(m_state->currentIndex(), 0) << "no rebuild for no video";
    m_nowUs += 3'000'000;
    m_state->setCurrentMediaIndex(at(5, 6));
    EXPECT_EQ(m_reports.size(), 1) << "nothing played since";
}

TEST_F(VideoBodyPageStateTest, AnEmptyListOrAnIndexPastItShowsNoPage) {
    struct Case {
        QVariantList list;
        int start;
        bool hasPage;
    };
    const QList<Case> cases{{{}, 0, false},
                            {{video("/v/a.mp4", false, "AVC", 1, 1)}, 1, false},
                            {{video("/v/a.mp4", false, "AVC", 1, 1)}, 0, true}};
    // A bare state with no player: componentComplete decides whether there is a page from the list
    // and the start index. An empty list, or index 1 of a one-item list, gives none, and in each
    // case an empty playlist afterwards leaves currentIndex at the start index.
    for (const Case &c : cases) {
        VideoBodyPageState state;
        state.setPlayList(c.list);
        state.setStartIndex(c.start);
        state.componentComplete();
        EXPECT_EQ(state.hasPage(), c.hasPage) << c.list.size() << " videos, index " << c.start;
        state.setCurrentMediaIndex(at(-1, 0));
        EXPECT_EQ(state.currentIndex(), c.start);
    }
}

// Plays two real 3-second clips, the first marked 3D and the second 2D. It starts at index 1 so
// the loop back to index 0 can be seen.
class VideoBodyPagePlaybackTest : public VideoBodyPageStateTest {
protected:
    static void SetUpTestSuite() {
        s_folder = new QTemporaryDir();
        // The clips are made once per suite in a temporary folder that lives until
        // TearDownTestSuite; an empty path means makeClip failed, which SetUp asserts on before
        // each test.
        s_first = test::makeClip(s_folder->path(), "first", "color=red:s=160x90", 3);
        s_second = test::makeClip(s_folder->path(), "second", "color=blue:s=160x90", 3);
    }
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override {
        VideoBodyPageStateTest::SetUp();
        ASSERT_FALSE(s_first.isEmpty());
        ASSERT_FALSE(s_second.isEmpty());
        // Wiring only; each test calls componentComplete itself to start playback.
        m_state->setPlayer(m_player.get());
        m_state->setPlayList({video(s_first, true, "AVC", 160, 90), video(s_second, false, "AVC", 160, 90)});
        m_state->setStartIndex(1);
    }

    static inline QTemporaryDir *s_folder = nullptr;
    static inline QString s_first;
    static inline QString s_second;
};

TEST_F(VideoBodyPagePlaybackTest, PlaysTheListInALoopFromTheStartIndexAndReportsAtTheEnd) {
    m_state->componentComplete();
    EXPECT_EQ(m_state->currentIndex(), 1);
    ASSERT_TRUE(test::eventually([&] { return m_player->playing() && m_player->index() == 1; }));
    // The player's current extras are exactly the title and is3D that playlistOf built for index
    // 1.
    EXPECT_EQ(m_player->currentExtras(), (QVariantMap{{"title", "second"}, {"is3D", false}}));

    // The clock moves 2.5 s before the 3-second clip ends, so the report for the 2D clip is
    // nonzero. Only at least one report is required, and the first must be that 2D clip.
    m_nowUs += 2'500'000;
    ASSERT_TRUE(test::eventually([&] { return m_state->currentIndex() == 0; }, test::kFramesWaitMs))
        << "after the last item the list starts again";
    EXPECT_GE(m_reports.size(), 1);
    EXPECT_EQ(m_reports.first().kind, QStringLiteral("2D"));

    // After the loop, timing for the 3D clip restarted, so one more second gives {3D, 1} when the
    // state is destroyed.
    const qsizetype before = m_reports.size();
    m_nowUs += 1'000'000;
    m_state.reset();
    ASSERT_EQ(m_reports.size(), before + 1) << "leaving reports the video that plays";
    EXPECT_EQ(m_reports.last(), (Report{"3D", 1}));
    EXPECT_TRUE(test::eventually([&] { return !m_player->playing(); })) << "leaving stops the player";
}

TEST_F(VideoBodyPagePlaybackTest, LeavingBeforeAnyChangeReportsNothing) {
    // Unlike the reset in the previous test, a reset right after componentComplete, with the clock
    // unmoved, must add no report.
    m_state->componentComplete();
    m_state.reset();
    EXPECT_TRUE(m_reports.isEmpty());
}

// How a call waiting for the player to be ready ended.
QCoro::Task<> recordGone(QCoro::Task<> call, bool &gone) {
    // Turns an OwnerGone exception into gone = true; any other exception passes on to the returned
    // task. The flag is held by reference, so the caller's bool must outlive the task.
    try {
        co_await std::move(call);
    } catch (const OwnerGone &) {
        gone = true;
    }
}

// The order of a page's end: the page opens its list on a player whose core has not gone idle
// yet, and the player goes before it does. The calls waiting for it end with it instead of
// staying suspended for ever.
TEST(PlayerReadiness, APlayerDestroyedBeforeItIsReadyEndsTheCallsWaitingForIt) {
    auto player = std::make_unique<Player>(
        PlayerConfiguration{QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("error")});
    Playlist playlist;
    playlist.medias.append({QStringLiteral("/videos/0.mp4"), {}});
    bool openGone = false;
    bool loopGone = false;
    // Both tasks start at once and suspend until the core is ready; the ASSERTs confirm they are
    // still waiting, because the event loop has not run yet.
    QCoro::Task<> opening = recordGone(player->open(playlist, true), openGone);
    QCoro::Task<> looping = recordGone(player->setPlaylistMode(PlaylistMode::loop), loopGone);
    ASSERT_FALSE(opening.isReady()) << "the core went idle before the event loop ran";
    ASSERT_FALSE(looping.isReady());
    // Destroying the player must resume both waiting coroutines with OwnerGone during reset
    // itself, so they are ready with no event loop run.
    player.reset();
    EXPECT_TRUE(opening.isReady());
    EXPECT_TRUE(looping.isReady());
    EXPECT_TRUE(openGone);
    EXPECT_TRUE(loopGone);
}

} // namespace
} // namespace stelo
