// Keeping the display awake while a video plays, against a stand-in for the desktop's
// screen-saver service on a bus of the test's own, which is this process's session bus: the
// inhibition asked for and handed back as the player plays, pauses and goes, the player paused
// when the application is paused or quits, and a release that overtakes the service's answer.

#include "support/eventually.h"
#include "ui/widget/video/video3d_state.h"
#include "utils/media/player.h"
#include "utils/power/display_wake_lock.h"

#include "support/private_bus.h"
#include "support/temp_prefix.h"
#include "support/test_clips.h"

#include <QDBusConnection>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace stelo {
namespace {

// org.freedesktop.ScreenSaver as a desktop offers it: a cookie per inhibition.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QSet<uint> held;
    QStringList applications;
    QStringList reasons;
    int inhibitCalls = 0;

public slots:
    uint Inhibit(const QString &application, const QString &reason) {
        ++inhibitCalls;
        applications << application;
        reasons << reason;
        held.insert(m_next);
        return m_next++;
    }
    void UnInhibit(uint cookie) { held.remove(cookie); }

private:
    uint m_next = 17;
};

class ScreenSaverInhibitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_bus = new test::PrivateBus();
        // Before anything in the process opens the session bus.
        test::setProcessEnv("DBUS_SESSION_BUS_ADDRESS", s_bus->address().toUtf8());
    }
    static void TearDownTestSuite() {
        delete s_bus;
        s_bus = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(s_bus->address().isEmpty()) << s_bus->error().toStdString();
        m_service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(s_bus->address(), QStringLiteral("fakeScreenSaver")));
        ASSERT_TRUE(m_service->isConnected());
        ASSERT_TRUE(m_service->registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        ASSERT_TRUE(m_service->registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_screenSaver,
                                              QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }

    void TearDown() override {
        m_service->unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        m_service->unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        m_service.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("fakeScreenSaver"));
    }

    bool heldBecomes(int count) {
        return QTest::qWaitFor([&] { return m_screenSaver.held.size() == count; }, test::kFramesWaitMs);
    }

    static inline test::PrivateBus *s_bus = nullptr;
    FakeScreenSaver m_screenSaver;
    std::unique_ptr<QDBusConnection> m_service;
};

TEST_F(ScreenSaverInhibitTest, AHeldLockInhibitsUntilReleasedOrGone) {
    auto lock = std::make_unique<DisplayWakeLock>(QStringLiteral("Playing a video"));
    lock->setHeld(true);
    ASSERT_TRUE(heldBecomes(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lock->active(); }, test::kFramesWaitMs));
    EXPECT_EQ(m_screenSaver.reasons, QStringList{QStringLiteral("Playing a video")});
    lock->setHeld(true);
    lock->setHeld(false);
    ASSERT_TRUE(heldBecomes(0));
    // The bus keeps one sender's calls in order: a second Inhibit would have come before this
    // UnInhibit.
    EXPECT_EQ(m_screenSaver.inhibitCalls, 1) << "held once, however often asked";
    EXPECT_FALSE(lock->active());

    lock->setHeld(true);
    ASSERT_TRUE(heldBecomes(1));
    lock.reset();
    EXPECT_TRUE(heldBecomes(0)) << "a lock that goes hands its inhibition back";
}

TEST_F(ScreenSaverInhibitTest, AReleaseOrAnEndBeforeTheAnswerStillHandsTheInhibitionBack) {
    DisplayWakeLock lock(QStringLiteral("Playing a video"));
    QSignalSpy active(&lock, &DisplayWakeLock::activeChanged);
    lock.setHeld(true);
    lock.setHeld(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_screenSaver.inhibitCalls == 1; }, test::kFramesWaitMs));
    EXPECT_TRUE(heldBecomes(0));
    // The lock sent the UnInhibit when the answer came, so it has seen that answer.
    EXPECT_EQ(active, (QList<QVariantList>{{true}, {false}}));
    EXPECT_FALSE(lock.active());

    auto gone = std::make_unique<DisplayWakeLock>(QStringLiteral("Playing a video"));
    gone->setHeld(true);
    gone.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_screenSaver.inhibitCalls == 2; }, test::kFramesWaitMs));
    EXPECT_TRUE(heldBecomes(0));
}

TEST_F(ScreenSaverInhibitTest, TheViewKeepsTheDisplayAwakeWhileItsPlayerPlaysAndPausesItWhenTheAppIsPaused) {
    QTemporaryDir folder;
    const QString clip =
        test::makeClip(folder.path(), QStringLiteral("awake"), QStringLiteral("color=red:s=160x90"), 30);
    ASSERT_FALSE(clip.isEmpty());
    Player player({QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("error")});
    auto view = std::make_unique<Video3dState>();
    view->setPlayer(&player);
    auto open = player.open({{{clip, {}}}, 0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.playing(); }, test::kFramesWaitMs));
    ASSERT_TRUE(heldBecomes(1)) << "playing keeps the display awake";

    auto pause = player.pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.playing(); }, test::kFramesWaitMs));
    EXPECT_TRUE(heldBecomes(0)) << "a pause lets it sleep";

    auto play = player.play();
    ASSERT_TRUE(heldBecomes(1));
    {
        // Measured in the clip's own time: half a second of it plays on.
        QSignalSpy playing(&player, &Player::playingChanged);
        const qint64 from = player.position();
        view->onApplicationStateChanged(Qt::ApplicationInactive);
        EXPECT_TRUE(QTest::qWaitFor([&] { return player.position() > from + 500; }, test::kFramesWaitMs));
        EXPECT_TRUE(playing.isEmpty()) << "only a paused application pauses the player";
    }
    view->onApplicationStateChanged(Qt::ApplicationSuspended);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.playing(); }, test::kFramesWaitMs));
    EXPECT_TRUE(heldBecomes(0));
    {
        // A seek asked after the change comes back after anything the change asked for.
        QSignalSpy playing(&player, &Player::playingChanged);
        view->onApplicationStateChanged(Qt::ApplicationActive);
        auto seek = player.seek(20000);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return std::abs(player.position() - 20000) < 100; }, test::kFramesWaitMs));
        EXPECT_TRUE(playing.isEmpty()) << "it does not resume by itself";
        EXPECT_FALSE(player.playing());
    }

    auto again = player.play();
    ASSERT_TRUE(heldBecomes(1));
    view->onDetached();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.playing(); }, test::kFramesWaitMs))
        << "quitting pauses too";
    EXPECT_TRUE(heldBecomes(0));

    auto last = player.play();
    ASSERT_TRUE(heldBecomes(1));
    view.reset();
    EXPECT_TRUE(heldBecomes(0)) << "a view that goes lets the display sleep, the player may play on";
    auto stop = player.stop();
}

} // namespace
} // namespace stelo

#include "screen_saver_inhibit_test.moc"
