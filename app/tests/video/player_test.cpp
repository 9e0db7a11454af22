// The libmpv player on clips made at test time, with no picture and no sound.

#include "support/eventually.h"
#include "utils/media/player.h"
#include "utils/media/player_registry.h"

#include "media/mpv_library.h"

#include "support/await.h"
#include "support/test_clips.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace stelo {
namespace {

class PlayerTest : public ::testing::Test {
protected:
    // The two 3-second clips are made once for the whole suite; the folder is held by a raw
    // pointer and deleted in TearDownTestSuite.
    static void SetUpTestSuite() {
        s_folder = new QTemporaryDir();
        s_first =
            test::makeClip(s_folder->path(), QStringLiteral("first"), QStringLiteral("testsrc=s=160x90"), 3);
        s_second = test::makeClip(s_folder->path(), QStringLiteral("second"),
                                  QStringLiteral("color=green:s=160x90"), 3);
    }
    static void TearDownTestSuite() { delete s_folder; }

    // makeClip gives an empty path when it fails, so each test stops here with a failed assertion
    // instead of playing nothing.
    void SetUp() override {
        ASSERT_FALSE(s_first.isEmpty());
        ASSERT_FALSE(s_second.isEmpty());
    }

    // The index chooses the item playback starts at; each clip carries a "title" extra, so the
    // current item can be identified.
    static Playlist twoClips(int index) {
        return {{{s_first, {{QStringLiteral("title"), QStringLiteral("first")}}},
                 {s_second, {{QStringLiteral("title"), QStringLiteral("second")}}}},
                index};
    }

    static inline QTemporaryDir *s_folder = nullptr;
    static inline QString s_first;
    static inline QString s_second;
    PlayerConfiguration m_silent{QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("error")};
};

TEST_F(PlayerTest, OpensAtTheIndexAndReportsPositionDurationAndIndexChanges) {
    Player player(m_silent);
    QList<int> indexes;
    QObject::connect(&player, &Player::playlistChanged,
                     [&](const Playlist &playlist) { indexes << playlist.index; });
    // Opening at index 1 means the first playlistChanged must already carry 1, with no change
    // through index 0.
    test::await(player.open(twoClips(1)));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player.playing() && player.duration() > 0; }, test::kFramesWaitMs));
    EXPECT_EQ(indexes, QList<int>{1}) << "playback starts at the index, without passing the first item";
    EXPECT_EQ(player.currentExtras().value(QStringLiteral("title")), QStringLiteral("second"));
    // The clips are made 3 s long; a 150 ms tolerance allows for the length the container reports.
    EXPECT_NEAR(static_cast<double>(player.duration()), 3000.0, 150.0);
    // Playback must pass 300 ms before previous() is called, so the step back acts on an item that
    // is really playing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.position() > 300; }, test::kFramesWaitMs));

    test::await(player.previous());
    ASSERT_TRUE(QTest::qWaitFor([&] { return indexes.size() == 2; }, test::kFramesWaitMs));
    EXPECT_EQ(indexes.last(), 0);
}

// Names a playlist file could not carry: line breaks, and "://" after the first character.
TEST_F(PlayerTest, EachItemReachesLibmpvWithItsExactNameAndReplacesTheListBefore) {
    const QString folder = s_folder->filePath(QStringLiteral("names"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/x:")));
    const QStringList paths{folder + QStringLiteral("/new\nline.mp4"),
                            folder + QStringLiteral("/carriage\rreturn.mp4"),
                            folder + QStringLiteral("/x://slashes.mp4")};
    Playlist named;
    named.index = 1;
    for (const QString &path : paths) {
        // Every file is a copy of the first clip, so the names are the only difference.
        ASSERT_TRUE(QFile::copy(s_first, path)) << path.toStdString();
        named.medias.append({path, {}});
    }
    Player player(m_silent);
    test::await(player.open(twoClips(0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.playing(); }, test::kFramesWaitMs));

    // The second list is opened with false as the second argument while the first list plays;
    // libmpv must then hold only the new three items, with position 1.
    test::await(player.open(named, false));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return player.getProperty(QStringLiteral("playlist-count")).toInt() == paths.size() &&
                   player.getProperty(QStringLiteral("playlist-pos")).toInt() == 1;
        },
        test::kFramesWaitMs));
    for (int i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(player.getProperty(QStringLiteral("playlist/%1/filename").arg(i)).toString(), paths[i]);
    }
}

// libmpv's own name for the clip, and its length, tell which file plays: the one named with a
// line break lasts 2 s, the file named as it would be without the line break 4 s.
TEST_F(PlayerTest, AClipNamedWithALineBreakPlaysAsNamed) {
    const QString named =
        test::makeClip(s_folder->path(), QStringLiteral("new\nline"), QStringLiteral("testsrc=s=160x90"), 2);
    ASSERT_FALSE(named.isEmpty());
    ASSERT_FALSE(
        test::makeClip(s_folder->path(), QStringLiteral("newline"), QStringLiteral("color=red:s=160x90"), 4)
            .isEmpty());
    Player player(m_silent);
    test::await(player.open({{{named, {}}}, 0}));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player.playing() && player.duration() > 0; }, test::kFramesWaitMs));
    // Both libmpv's path and a duration near 2000 ms show that the named file played, not its
    // look-alike.
    EXPECT_EQ(player.getProperty(QStringLiteral("path")).toString(), named);
    EXPECT_NEAR(static_cast<double>(player.duration()), 2000.0, 150.0);
}

// The first open is still waiting for libmpv's reply to its first step when the second begins: the
// first sends nothing more, and the list, index and pause are the second's.
TEST_F(PlayerTest, OfTwoOpensInQuickSuccessionTheLaterWins) {
    Player player(m_silent);
    QSignalSpy idle(&player, &Player::coreIdle);
    // The first coreIdle is awaited, so libmpv is ready before the two opens overlap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle.count() == 1; }, test::kFramesWaitMs));
    // The first open's task is kept without awaiting it, so it is still pending while the second
    // runs to its end.
    QCoro::Task<> first = player.open(twoClips(0));
    const QStringList later{s_second, s_first, s_second};
    test::await(player.open({{{later[0], {}}, {later[1], {}}, {later[2], {}}}, 2}, false));
    // Finishing the first open afterwards must not bring back its list, index or play state.
    test::await(std::move(first));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return player.getProperty(QStringLiteral("playlist-count")).toInt() == later.size() &&
                   player.getProperty(QStringLiteral("playlist-pos")).toInt() == 2;
        },
        test::kFramesWaitMs));
    for (int i = 0; i < later.size(); ++i) {
        EXPECT_EQ(player.getProperty(QStringLiteral("playlist/%1/filename").arg(i)).toString(), later[i]);
    }
    // The later open was given false as its second argument, and the player ends paused.
    EXPECT_TRUE(player.getProperty(QStringLiteral("pause")).toBool());
    EXPECT_EQ(player.count(), later.size());
    EXPECT_EQ(player.index(), 2);
}

TEST_F(PlayerTest, LoopModeStartsAgainWithTheFirstItemAfterTheLast) {
    Player player(m_silent);
    QList<int> indexes;
    QObject::connect(&player, &Player::playlistChanged,
                     [&](const Playlist &playlist) { indexes << playlist.index; });
    // Loop mode is set before anything is opened and must still apply to the list opened
    // afterwards.
    test::await(player.setPlaylistMode(PlaylistMode::loop));
    test::await(player.open(twoClips(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return indexes.size() >= 2; }, test::kFramesWaitMs));
    // Starting at index 1, the item after the last must be index 0.
    EXPECT_EQ(indexes.mid(0, 2), (QList<int>{1, 0}));
    // Loop mode repeats the whole list without end and does not repeat the single file.
    EXPECT_EQ(player.getProperty(QStringLiteral("loop-playlist")).toString(), QStringLiteral("inf"));
    EXPECT_EQ(player.getProperty(QStringLiteral("loop-file")).toBool(), false);
}

TEST_F(PlayerTest, SeekBelowZeroGoesToTheStartNotToTheEnd) {
    Player player(m_silent);
    test::await(player.open(twoClips(0), false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.duration() > 0; }, test::kFramesWaitMs));
    // Moves to 2 s, then waits until playback reaches at least 1900 ms, so the seek below starts
    // from well inside the clip.
    test::await(player.seek(2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.position() >= 1900; }, test::kFramesWaitMs));
    // A seek to -1000 must end near the start, under 500 ms, rather than counting back from the
    // end of the clip.
    test::await(player.seek(-1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.position() < 500; }, test::kFramesWaitMs))
        << player.position();
}

TEST_F(PlayerTest, StopEndsPlaybackAndDecodersAndHandlesAreThere) {
    Player player(m_silent);
    test::await(player.open(twoClips(0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.playing(); }, test::kFramesWaitMs));
    test::await(player.stop());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.playing(); }, test::kFramesWaitMs));
    // Stop also empties the playlist.
    EXPECT_EQ(player.count(), 0);

    // libmpv's decoder list must offer an h264 decoder.
    const QVariantList decoders = player.getProperty(QStringLiteral("decoder-list")).toList();
    EXPECT_TRUE(std::any_of(decoders.cbegin(), decoders.cend(), [](const QVariant &decoder) {
        return decoder.toMap().value(QStringLiteral("codec")) == QStringLiteral("h264");
    }));
}

TEST_F(PlayerTest, RegistryResolvesOnlyLiveHandles) {
    qint64 handle = 0;
    {
        Player first(m_silent);
        Player second(m_silent);
        // Each live Player has its own positive handle, different from every other live one.
        handle = first.handle();
        EXPECT_GT(handle, 0);
        EXPECT_NE(first.handle(), second.handle());
        // A client made from a live handle is a libmpv handle of its own and is released with
        // mpv_destroy from the library's function table.
        mpv_handle *client = PlayerRegistry::createClient(handle);
        ASSERT_NE(client, nullptr);
        media::MpvLibrary::process().functions()->mpv_destroy(client);
    }
    // Once both Players are destroyed, their handles are gone from the registry and yield no
    // client; an unregistered value such as 987654 yields none either.
    EXPECT_FALSE(PlayerRegistry::contains(handle));
    EXPECT_EQ(PlayerRegistry::createClient(handle), nullptr);
    EXPECT_EQ(PlayerRegistry::createClient(987654), nullptr);
}

TEST_F(PlayerTest, LibmpvErrorsArriveAsLogMessages) {
    Player player(m_silent);
    QSignalSpy messages(&player, &Player::logMessage);
    // Opening a missing file makes libmpv report an error, which must reach the logMessage signal.
    test::await(player.open({{{s_folder->path() + QStringLiteral("/missing.mp4"), {}}}, 0}));
    // The failure may arrive while the open still waits for libmpv's replies.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000));
}

} // namespace
} // namespace stelo
