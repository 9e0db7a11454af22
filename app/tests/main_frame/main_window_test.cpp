// The main window as a user meets it, through the real window on the X server: no system frame,
// the title bar's gestures and close button, and at the default size of 960x600 the frame drawn
// at the edition's scale with nothing past the window's right edge, in three languages.

#include "l10n/s.h"
#include "manager/locale/locale.h"
#include "support/await.h"
#include "support/eventually.h"
#include "support/owned_process.h"
#include "support/qml_warnings.h"
#include "support/scoped_variant.h"
#include "support/screenshot.h"
#include "support/ui/fake_tray.h"
#include "support/ui/library_fixture.h"
#include "support/ui/video_library_support.h"
#include "ui/router_config/stelo_router_config.h"
#include "ui/shell/app_main.h"
#include "ui/theme/x_fonts.h"
#include "ui/tray/tray_icon_service.h"
#include "ui/widget/toast_helper.h"
#include "utils/sp/sp_util.h"

#include <QApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace stelo {
namespace {

DimensionTexts edition(const char *product) {
    return {"cn", "quorra", product, "production", "official"};
}

QRectF sceneRect(QQuickItem *item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The scene rectangle of what the item draws (a text's laid-out lines), cut by every clipping
// ancestor.
QRectF drawnRect(QQuickItem *item) {
    QRectF rect = item->mapRectToScene(item->boundingRect());
    for (QQuickItem *ancestor = item->parentItem(); ancestor != nullptr; ancestor = ancestor->parentItem()) {
        if (ancestor->clip()) {
            rect = rect.intersected(sceneRect(ancestor));
        }
    }
    return rect;
}

QString describe(QQuickItem *item) {
    const QString text = item->property("text").toString();
    return QStringLiteral("%1 \"%2\" %3")
        .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(), text);
}

// Every shown item below root that draws past the right limit.
void collectPastRight(QQuickItem *root, qreal limit, QStringList &found) {
    if (!root->isVisible() || root->opacity() == 0) {
        return;
    }
    const QRectF drawn = drawnRect(root);
    if (!drawn.isEmpty() && drawn.right() > limit + 0.5) {
        found << describe(root) + QStringLiteral(" ends at %1").arg(drawn.right());
    }
    for (QQuickItem *child : root->childItems()) {
        collectPastRight(child, limit, found);
    }
}

QStringList pastRight(QQuickItem *root, qreal limit) {
    QStringList found;
    collectPastRight(root, limit, found);
    return found;
}

// Whether any shown picture below root is still loading (Image.Loading).
bool pictureLoading(QQuickItem *root) {
    if (!root->isVisible()) {
        return false;
    }
    if (root->property("status").toInt() == 2 && root->property("sourceSize").isValid()) {
        return true;
    }
    const QList<QQuickItem *> children = root->childItems();
    return std::any_of(children.cbegin(), children.cend(), pictureLoading);
}

// How many different greys the area of the picture holds: one where a plain colour covers it.
int shades(const QImage &picture, const QRect &area) {
    QSet<QRgb> seen;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            seen.insert(picture.pixel(x, y));
        }
    }
    return static_cast<int>(seen.size());
}

// Pixels of the brand's variant colour (a blue) along the top edge of the area: its frame.
int framePixels(const QImage &picture, const QRectF &area) {
    int found = 0;
    for (int y = qFloor(area.top()); y <= qFloor(area.top()) + 2; ++y) {
        for (int x = qCeil(area.left()); x < qFloor(area.right()); ++x) {
            // The frame, thinner than two pixels, is blended with the menu: far bluer than grey.
            const QColor colour = picture.pixelColor(x, y);
            found += colour.blue() - colour.red() > 100 ? 1 : 0;
        }
    }
    return found;
}

class MainWindowTest : public ::testing::Test {
protected:
    // One fake library for the suite, never deleted: a reload that a closed page started may
    // still resume into it after the test.
    static void SetUpTestSuite() {
        static auto *shared = new test::LibraryFixture;
        fixture = shared;
        GameLibrarySource::setCurrent(static_cast<test::FakeGameLibrary *>(fixture->library()));
    }
    static void TearDownTestSuite() { GameLibrarySource::setCurrent(nullptr); }

    void SetUp() override {
        test::await(SpUtil::getInstance().init());
        test::await(SpUtil::getInstance().setBool(QStringLiteral("_agreement_accepted"), true));
        videos.reset();
        for (int i = 0; i < 3; ++i) {
            videos.add(videos.makeFile(QStringLiteral("clip_%1.mp4").arg(i)), i != 1, i + 1);
        }
        library.setGeneratedGames(8, 1);
        SteloRouterConfig::getConfig()->go(SteloRouter::initialLocation());
    }

    void TearDown() override {
        // Hidden, not closed: a close is the user's request, which ends the application where
        // there is no tray.
        if (window != nullptr) {
            window->hide();
        }
        app.reset();
        S::load(Locale(QStringLiteral("en"), QStringLiteral("US")));
        SteloRouterConfig::getConfig()->go(SteloRouter::initialLocation());
        EXPECT_TRUE(test::WarningCollector::warnings().isEmpty())
            << test::WarningCollector::warnings().join("\n").toStdString();
    }

    void open() {
        app = std::make_unique<AppMain>(&engine);
        app->prepareWindow();
        ASSERT_TRUE(app->runApp());
        window = app->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kFramesWaitMs));
        ASSERT_TRUE(test::eventually([this] { return item("GamePage") != nullptr; }));
    }

    QQuickItem *item(const char *name) const {
        return test::findShownItemBelow(window->contentItem(), QString::fromLatin1(name));
    }

    // The window once it has drawn what the last step changed, its pictures loaded.
    QImage shot(const QString &name) {
        EXPECT_TRUE(test::eventually([this] { return !pictureLoading(window->contentItem()); }));
        window->update();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window, test::kFramesWaitMs));
        QCoreApplication::processEvents();
        const QImage picture = window->grabWindow();
        EXPECT_TRUE(test::saveScreenshot(picture, name));
        return picture;
    }

    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton) {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(window, button, {}, sceneRect(target).center().toPoint());
    }

    test::ScopedVariant variant{edition("stelo")};
    test::WarningCollector warningsSeen;
    static inline test::LibraryFixture *fixture = nullptr;
    test::FakeGameLibrary &library = *static_cast<test::FakeGameLibrary *>(fixture->library());
    test::VideoLibrarySupport videos;
    QQmlEngine engine;
    std::unique_ptr<AppMain> app;
    QQuickWindow *window = nullptr;
};

TEST_F(MainWindowTest, TheWindowHasNoSystemFrameAndADoubleClickOnTheTitleBarMaximisesAndRestores) {
    open();
    EXPECT_TRUE(window->flags() & Qt::FramelessWindowHint);
    QQuickItem *bar = item("actionBar");
    ASSERT_NE(bar, nullptr);
    // Between the title and the icons the bar is empty.
    const QPoint empty(window->width() / 2, qRound(bar->height() / 2));
    QTest::mouseDClick(window, Qt::LeftButton, {}, empty);
    EXPECT_EQ(window->visibility(), QWindow::Maximized);
    EXPECT_EQ(item("maximizeButton")->property("path").toString(), "images/ic_restore.svg");
    QTest::mouseDClick(window, Qt::LeftButton, {}, empty);
    EXPECT_NE(window->visibility(), QWindow::Maximized);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, WithATrayTheCloseButtonHidesTheWindowToIt) {
    test::FakeTray tray;
    TrayIconService::setInstance(&tray);
    open();
    click(item("closeButton"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(tray.calls.contains("destroy"));
    tray.leftDown();
    EXPECT_TRUE(window->isVisible());
    // The page stops listening to the tray when it goes: before the tray does.
    app.reset();
    window = nullptr;
    TrayIconService::setInstance(nullptr);
}

// At 960x600 the title bar is 74 units and the tab column 358 at 0.6 a unit, the tabs speak the
// language, and no page draws anything past the window's right edge.
TEST_F(MainWindowTest, AtTheDefaultSizeTheFrameIsScaledAndNothingCrossesTheRightEdgeInThreeLanguages) {
    open();
    ASSERT_EQ(window->size(), QSize(960, 600));
    struct Language {
        Locale locale;
        const char *myGames;
    };
    const QList<Language> languages{{Locale(QStringLiteral("en"), QStringLiteral("US")), "My Games"},
                                    {Locale(QStringLiteral("de"), QStringLiteral("DE")), "Meine Spiele"},
                                    {Locale(QStringLiteral("zh"), QStringLiteral("CN")), "我的游戏"}};
    SteloRouter *router = SteloRouterConfig::getConfig();
    for (const Language &language : languages) {
        S::load(language.locale);
        const QString tag = language.locale.toString();
        SCOPED_TRACE(tag.toStdString());
        EXPECT_NEAR(item("actionBar")->height(), 74 * 0.6, 0.01);
        EXPECT_NEAR(item("tabColumn")->width(), 358 * 0.6, 0.01);
        EXPECT_EQ(item("tab0")->property("text").toString(), QString::fromUtf8(language.myGames));

        for (const int branch : {0, 1, 2}) {
            router->goBranch(branch);
            ASSERT_TRUE(test::eventually([&] { return router->branchIndex() == branch; }));
            if (branch == 0) {
                ASSERT_TRUE(test::eventually([&] { return item("section_4") != nullptr; }));
            } else if (branch == 1) {
                ASSERT_TRUE(test::eventually([&] { return item("videoSortButton") != nullptr; }));
            }
            const QImage picture = shot(QStringLiteral("main_window_%1_branch%2").arg(tag).arg(branch));
            EXPECT_EQ(pastRight(window->contentItem(), window->width()), QStringList())
                << "branch " << branch;
            // The rightmost column of pixels is the content area's background, nothing of a control.
            EXPECT_EQ(test::lightPixels(picture, QRectF(window->width() - 2, item("actionBar")->height(), 2,
                                                        window->height() - item("actionBar")->height())),
                      0)
                << "branch " << branch;
            if (branch == 2) {
                // The placeholder page lets the content area's pattern show through.
                const QRect corner = sceneRect(item("contentArea")).toRect().adjusted(8, 0, 0, -8);
                EXPECT_GT(shades(picture, QRect(corner.left(), corner.bottom() - 100, 100, 100)), 1);
            }
        }
    }
}

TEST_F(MainWindowTest, MenusMarkTheCurrentOrderAndOpenInsideTheWindowSizedToTheirTexts) {
    open();
    for (const Locale &locale : {Locale(QStringLiteral("de"), QStringLiteral("DE")),
                                 Locale(QStringLiteral("en"), QStringLiteral("US"))}) {
        S::load(locale);
        SteloRouterConfig::getConfig()->goBranch(0);
        ASSERT_TRUE(test::eventually([&] { return item("sortButton") != nullptr; }));
        click(item("sortButton"));
        ASSERT_TRUE(test::eventually([&] { return item("sortEntry_0") != nullptr; }));
        const QImage picture = shot(QStringLiteral("main_window_sort_menu_") + locale.toString());
        QQuickItem *marked = item("sortEntry_0");
        QQuickItem *other = item("sortEntry_1");
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(marked->property("marked").toBool());
        EXPECT_FALSE(other->property("marked").toBool());
        // The current order is framed in the brand's variant colour, the other is not.
        const QRectF markedRect = sceneRect(marked);
        const QRectF otherRect = sceneRect(other);
        EXPECT_GT(framePixels(picture, markedRect), markedRect.width() / 2);
        EXPECT_EQ(framePixels(picture, otherRect), 0);
        for (QQuickItem *entry : {marked, other}) {
            EXPECT_TRUE(QRectF(0, 0, window->width(), window->height()).contains(sceneRect(entry)));
        }
        EXPECT_EQ(pastRight(marked, markedRect.right()), QStringList());
        EXPECT_EQ(pastRight(other, otherRect.right()), QStringList());
        click(item("sortButton"));
        ASSERT_TRUE(test::eventually([&] { return item("sortEntry_0") == nullptr; }));
    }
}

TEST_F(MainWindowTest, TheVideoMenusOpenInsideTheWindowAsWideAsTheirTexts) {
    open();
    S::load(Locale(QStringLiteral("de"), QStringLiteral("DE")));
    SteloRouterConfig::getConfig()->goBranch(1);
    ASSERT_TRUE(test::eventually([&] { return item("videoSortButton") != nullptr; }));
    const QRectF inside(0, 0, window->width(), window->height());

    click(item("videoSortButton"));
    ASSERT_TRUE(test::eventually([&] { return item("sortOption0") != nullptr; }));
    shot(QStringLiteral("main_window_video_sort_menu"));
    for (const char *name : {"sortOption0", "sortOption1"}) {
        QQuickItem *option = item(name);
        EXPECT_TRUE(inside.contains(sceneRect(option))) << name;
        EXPECT_EQ(pastRight(option, sceneRect(option).right()), QStringList()) << name;
    }
    click(item("videoSortButton"));
    ASSERT_TRUE(test::eventually([&] { return item("sortOption0") == nullptr; }));

    QQuickItem *card = item("videoCard_clip_2.mp4");
    ASSERT_NE(card, nullptr);
    // Near the window's edge the menu opens at the pointer but inside the window.
    const QRectF cardRect = sceneRect(card);
    QTest::mouseClick(window, Qt::RightButton, {},
                      QPointF(cardRect.right() - 2, cardRect.bottom() - 2).toPoint());
    ASSERT_TRUE(test::eventually([&] { return item("videoRightMenuBackground") != nullptr; }));
    shot(QStringLiteral("main_window_video_card_menu"));
    QQuickItem *menu = item("videoRightMenuBackground");
    EXPECT_TRUE(inside.contains(sceneRect(menu)));
    EXPECT_EQ(pastRight(menu->parentItem(), sceneRect(menu).right()), QStringList());
}

TEST_F(MainWindowTest, AToastShowsAboveAnOpenDialog) {
    open();
    click(item("aboutIcon"));
    QObject *dialog = item("actionBar")->property("aboutDialog").value<QObject *>();
    ASSERT_TRUE(test::eventually([&] { return dialog->property("opened").toBool(); }, test::kFramesWaitMs));
    ToastHelper::simpleShow(item("actionBar"), QStringLiteral("WWWWWWWW"), XFonts::t20());
    QQuickItem *toast = nullptr;
    ASSERT_TRUE(test::eventually(
        [&] {
            toast = item("toast");
            return toast != nullptr && toast->opacity() == 1;
        },
        test::kFramesWaitMs));
    const QImage picture = shot(QStringLiteral("main_window_toast_over_dialog"));
    // Under the dialog's dimming (0x66000000) white text would be 153 at most.
    const QRectF area = sceneRect(toast);
    int bright = 0;
    for (int y = qRound(area.top()); y < qRound(area.bottom()); ++y) {
        for (int x = qRound(area.left()); x < qRound(area.right()); ++x) {
            bright += picture.pixelColor(x, y).lightness() > 190 ? 1 : 0;
        }
    }
    EXPECT_GT(bright, 10);
}

// Runs only as the child of the test below, on the system tray (none on the X server): closes
// the window of the edition named by STELO_TEST_EDITION and reports how the event loop ended.
TEST(MainWindowCloseChild, DISABLED_CloseWithoutATray) {
    test::ScopedVariant variant(edition(qgetenv("STELO_TEST_EDITION").constData()));
    test::WarningCollector warnings;
    test::await(SpUtil::getInstance().init());
    test::await(SpUtil::getInstance().setBool(QStringLiteral("_agreement_accepted"), true));
    QQmlEngine engine;
    AppMain app(&engine);
    app.prepareWindow();
    ASSERT_TRUE(app.runApp());
    QQuickWindow *window = app.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kFramesWaitMs));
    QQuickItem *close = nullptr;
    ASSERT_TRUE(test::eventually(
        [&] { return (close = test::findShownItemBelow(window->contentItem(), "closeButton")); }));
    const QPoint centre = close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint();
    QTimer::singleShot(0, [window, centre] { QTest::mouseClick(window, Qt::LeftButton, {}, centre); });
    const int code = QApplication::exec();
    std::printf("event loop ended with %d\n", code);
    std::fflush(stdout);
    EXPECT_EQ(code, 0);
}

TEST(MainWindowCloseTest, WithoutATrayClosingEndsTheApplicationInBothEditions) {
    for (const char *product : {"stelo", "steloLite"}) {
        test::OwnedProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STELO_TEST_EDITION"), QString::fromLatin1(product));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=MainWindowCloseChild.*"});
        ASSERT_TRUE(child.waitForFinished(120000)) << product;
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << product;
        EXPECT_EQ(child.exitCode(), 0) << product << out.toStdString();
        EXPECT_TRUE(out.contains("event loop ended with 0")) << product << out.toStdString();
    }
}

} // namespace
} // namespace stelo
