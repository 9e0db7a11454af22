// The update centre and the update bar on screen against the update manager, a scripted backend,
// a file server on loopback and the real download service.

#include "ota/ota_manager_fixture.h"

#include "l10n/s.h"
#include "manager/locale/locale.h"
#include "support/eventually.h"
#include "support/qml_warnings.h"
#include "support/qt_printers.h"
#include "support/range_file_server.h"
#include "support/screenshot.h"
#include "support/small_disk.h"
#include "ui/ota/ota_center.h"
#include "ui/ota/ota_presenter.h"
#include "ui/shell/engine_services.h"
#include "ui/theme/x_colors.h"
#include "ui/widget/mouse_state.h"
#include "utils/download/file_download_service.h"

#include <QCoroTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

Q_IMPORT_QML_PLUGIN(SteloPlugin)

namespace stelo {
namespace {

using namespace std::chrono_literals;

// A fixture on the OTA manager fixture that puts the real QML on screen: each test seeds items,
// calls start() to build the manager and hand it to the OtaCenter singleton, then show() or
// openCentre() to build a window, and reads rows back by objectName through item() and inRow().
class OtaCentreUiTest : public test::SteloOtaTest {
protected:
    void SetUp() override {
        SteloOtaTest::SetUp();
        replyModules("[11,13]");
        // The items keep their stored state: the backend does not answer.
        failOffers();
        // Downloads go through this fixture's own service, so the options given to it below govern
        // every transfer in these tests.
        service = &downloadService;
        // Any wait the installer requests is cut to one millisecond, whatever duration it passes,
        // so install paths do not hold the test.
        installer.wait = [](std::chrono::microseconds) -> QCoro::Task<> {
            co_await QCoro::sleepFor(1ms);
        };
        // Quitting is replaced by a counter: a confirmed application install shows as exits
        // reaching 1, with the test process still running.
        installer.exitApplication = [this]() -> QCoro::Task<> {
            ++exits;
            co_return;
        };
    }

    // Order matters here: QML warnings are checked while the window still exists, the window is
    // destroyed before the engine whose component built it, the strings go back to en_US because a
    // test may load another locale, and the centre's pointer is cleared so the singleton does not
    // keep pointing at a manager this fixture owns.
    void TearDown() override {
        EXPECT_EQ(qmlWarnings.warnings(), QStringList());
        window.reset();
        engine.reset();
        S::load(Locale(QStringLiteral("en"), QStringLiteral("US")));
        OtaCenter::instance().setManager(nullptr);
        SteloOtaTest::TearDown();
    }

    // Builds the manager from whatever the test seeded and registers it with the OtaCenter
    // singleton; tests seed first, then call this, then open the UI, and ota stays owned by the
    // fixture.
    void start() {
        ota = started();
        OtaCenter::instance().setManager(ota.get());
    }

    // A window with the given QML inside (the title bar or the update bar).
    void show(const QByteArray &body) {
        // The old window goes first, while the engine that made it still lives; openCentre() can
        // therefore run more than once in one test, as the locale loop does.
        window.reset();
        engine = std::make_unique<QQmlEngine>();
        // Each new engine gets the shell's services installed before any component is created on
        // it.
        EngineServices::install(engine.get());
        QQmlComponent component(engine.get());
        // The body lands inside a black 960x600 Window importing QtQuick and Stelo; the qrc URL
        // names the component in error messages.
        component.setData("import QtQuick\nimport Stelo\nWindow { width: 960; height: 600; visible: true; "
                          "color: \"black\"\n" +
                              body + "\n}",
                          QUrl(QStringLiteral("qrc:/ota_centre_test.qml")));
        // qobject_cast yields null both when creation fails and when the root is not a
        // QQuickWindow; the assert then prints the component's errors.
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        // Waiting for exposure means later grabs and clicks hit a drawn window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), test::kFramesWaitMs));
    }

    void openCentre() {
        // The centre is reached through an ActionBar at Units scale 0.6, whose launchUpdateDialog
        // is invoked with false and whose otaDialog property yields the dialog; the helper returns
        // only after the dialog reports opened and its content item is shown.
        show("Component.onCompleted: Units.scale = 0.6\nActionBar { objectName: \"bar\"; width: parent.width "
             "}");
        QQuickItem *bar = test::findItemBelow(window->contentItem(), QStringLiteral("bar"));
        ASSERT_TRUE(bar);
        QMetaObject::invokeMethod(bar, "launchUpdateDialog", Q_ARG(QVariant, false));
        const auto *dialog = bar->property("otaDialog").value<QObject *>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(
            test::eventually([&] { return dialog->property("opened").toBool(); }, test::kFramesWaitMs));
        ASSERT_TRUE(item("otaDialogContent"));
    }

    // Only shown items count, so null means absent or hidden; tests wait on null to see an alert
    // close or the bar's buttons vanish.
    QQuickItem *item(const QString &name) const {
        return test::findShownItemBelow(window->contentItem(), name);
    }
    // Rows carry the objectName "otaRow" followed by the module's wire value, as kDepth and kApp
    // give it; the name is then sought only inside that row.
    QQuickItem *inRow(int module, const QString &name) const {
        return test::findShownItemBelow(item(QStringLiteral("otaRow%1").arg(module)), name);
    }

    // A null target records a fatal failure and returns from this helper unclicked. The click
    // lands at the centre in scene coordinates: a 200x40 button at scene (100, 50) is clicked at
    // (200, 70).
    void click(QQuickItem *target) const {
        ASSERT_TRUE(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // An absent button reads as an empty string, so a label comparison just fails and eventually()
    // can keep polling while a row swaps its button.
    static QString textOf(QQuickItem *button) {
        return button ? button->property("text").toString() : QString();
    }

    // An offer for the module, served by the file server.
    OTAInfo servedOffer(ModuleType type, const QByteArray &content) {
        OTAInfo info = fileOffer(type, QStringLiteral("2.4.0.0"));
        info.md5 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
        info.size = content.size();
        info.url = files.url(info.fileName);
        files.serveContent(info.fileName, content);
        return info;
    }

    // The application's own update, downloaded: an installer that records that it ran.
    void seedDownloadedAppUpdate() {
        // The installer is a shell script that writes "ran" into recordDir; its MD5 and size go
        // into the offer so the stored file matches it.
        const QByteArray script = "#!/bin/sh\necho ran > '" + recordDir.filePath("ran").toUtf8() + "'\n";
        OTAInfo info = test::offer(
            ModuleType::stelo, QStringLiteral("9.0.0.0"), false,
            QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Md5).toHex()),
            script.size());
        const QString path = prefix.writeOtaFile(ModuleType::stelo, info.fileName, script);
        // Owner-only read, write and execute, so the script can be launched as a program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        seed(ModuleType::stelo, 4, info);
    }

    bool installerRan() const { return QFile::exists(recordDir.filePath("ran")); }

    // The depth module's update, downloaded and verified; the installer does not start.
    OTAInfo seedDownloadedDepthUpdate() {
        const OTAInfo info = offerWithFile(ModuleType::nerinDepth3d, QStringLiteral("2.4.0.0"), true);
        seed(ModuleType::nerinDepth3d, 4, info);
        return info;
    }

    // The texts of the toasts shown now.
    QStringList toasts() const {
        QStringList texts;
        // Every item named "toast" anywhere below the content counts, since findChildren does not
        // look at visibility.
        for (QQuickItem *toast : window->contentItem()->findChildren<QQuickItem *>(QStringLiteral("toast"))) {
            texts << toast->property("text").toString();
        }
        return texts;
    }

    // Collects QML warnings throughout; TearDown expects none, so any warning fails the test in
    // which it appeared.
    test::WarningCollector qmlWarnings;
    // A piece held back while the test watches the row glide to it is no stalled transfer,
    // however slowly a loaded machine draws the glide's frames.
    FileDownloadService downloadService{
        DownloadOptions{10ms, std::chrono::milliseconds(test::kFramesWaitMs)}};
    // Loopback file server; a test can script its replies and release held pieces one at a time.
    test::RangeFileServer files;
    // Holds the "ran" marker that the seeded installers write and installerRan() looks for.
    QTemporaryDir recordDir;
    int exits = 0;
    // Set by start(); the OtaCenter singleton is handed a raw pointer to it until TearDown clears
    // it.
    std::unique_ptr<SteloOta> ota;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

// Wire values of the two modules, used only to find their rows by objectName.
const int kDepth = wireValue(ModuleType::nerinDepth3d);
const int kApp = wireValue(ModuleType::stelo);

TEST_F(OtaCentreUiTest, TheRowDownloadsWithLiveProgressToDownloaded) {
    QByteArray content(768 * 1024, 'x');
    seed(ModuleType::nerinDepth3d, 1, servedOffer(ModuleType::nerinDepth3d, content));
    // The file comes in four pieces, each when the test lets it go: the row is seen at each step.
    files.script(test::ReplyScript{0, -1, content.size() / 4});
    start();
    openCentre();
    const OtaItemPtr depth = ota->getOtaItem(ModuleType::nerinDepth3d);
    // Before any click, the depth row offers the download with its red dot and a chip naming the
    // offered version, while the application row, with nothing seeded for it, offers a check.
    EXPECT_EQ(textOf(inRow(kDepth, "otaPlainButton")), "Download Update");
    EXPECT_TRUE(inRow(kDepth, "otaRedDot"));
    EXPECT_EQ(inRow(kDepth, "otaChip")->property("text").toString(), "Updatable 2.4.0.0");
    EXPECT_EQ(textOf(inRow(kApp, "otaPlainButton")), "Check for Updates");

    click(inRow(kDepth, "otaPlainButton"));
    // Off the button: the face shows without the hover overlay.
    QTest::mouseMove(window.get(), QPoint(5, 590));
    // One progress value per held piece, read once the face has settled, to show that the bar only
    // moves forward.
    QList<double> shownProgress;
    // Three rounds: each waits for the progress to pass piece/4 and then releases the server. For
    // piece 2 the bound is 0.5 - 0.002 = 0.498, so a fraction just under the exact quarter still
    // passes.
    for (int piece = 1; piece < 4; ++piece) {
        QQuickItem *button = nullptr;
        // The piece has come, the face has glided to it and shows no pointer over it.
        ASSERT_TRUE(test::eventually(
            [&] {
                button = inRow(kDepth, "otaProgressButton");
                if (button == nullptr || depth->status() != OtaStatus::downloading) {
                    return false;
                }
                const QQuickItem *face = test::findItemBelow(button, QStringLiteral("smoothFace"));
                const double progress = button->property("progress").toDouble();
                // shown equal to progress means the glide has ended on the value; mouseState
                // normal means the face draws no hover overlay.
                return progress > piece / 4.0 - 0.002 && button->property("shown").toDouble() == progress &&
                       face->property("mouseState").toInt() == MouseState::normal;
            },
            test::kFramesWaitMs))
            << "piece " << piece;
        shownProgress << button->property("progress").toDouble();
        // Halfway through the download, the bar is checked in pixels as well as in properties.
        if (piece == 2) {
            const QImage screen = window->grabWindow();
            EXPECT_TRUE(test::saveScreenshot(screen, QStringLiteral("update_dialog_in_progress")));
            const QPointF origin = button->mapToScene(QPointF(0, 0));
            // grabWindow returns device pixels, so scene coordinates are scaled by the ratio: on a
            // 2x screen, x = 3 at origin 100 samples column 206.
            const qreal ratio = screen.devicePixelRatio();
            // Middle height, clear of the label's inset.
            const auto colourAt = [&](qreal x) {
                return screen.pixelColor(qRound((origin.x() + x) * ratio),
                                         qRound((origin.y() + button->height() / 2) * ratio));
            };
            // Each channel may differ by up to 3, so red 250 against an expected 253 still
            // matches.
            const auto near = [](const QColor &got, const QColor &expected) {
                return qAbs(got.red() - expected.red()) <= 3 && qAbs(got.green() - expected.green()) <= 3 &&
                       qAbs(got.blue() - expected.blue()) <= 3;
            };
            // Brand colour at the left end, white at the right end of the face.
            EXPECT_TRUE(near(colourAt(3), XColors::primary())) << colourAt(3).name().toStdString();
            EXPECT_TRUE(near(colourAt(button->width() - 3), Qt::white))
                << colourAt(button->width() - 3).name().toStdString();
        }
        // Lets the server send the next held piece.
        files.release();
    }
    ASSERT_TRUE(
        test::eventually([&] { return depth->status() == OtaStatus::downloaded; }, test::kFramesWaitMs));
    // Sorted means no step went backwards; at least three values means each round recorded one.
    EXPECT_TRUE(std::is_sorted(shownProgress.begin(), shownProgress.end()));
    EXPECT_GE(shownProgress.size(), 3) << "progress steps seen: " << shownProgress.size();
    // The row keeps its item: the button now offers the install, full and with its dot.
    ASSERT_TRUE(
        test::eventually([&] { return textOf(inRow(kDepth, "otaProgressButton")) == "Install Update"; }));
    EXPECT_EQ(inRow(kDepth, "otaProgressButton")->property("progress").toDouble(), 1.0);
    EXPECT_TRUE(inRow(kDepth, "otaRedDot"));
}

TEST_F(OtaCentreUiTest, TheApplicationsUpdateInstallsAfterTheConfirmation) {
    seedDownloadedAppUpdate();
    start();
    openCentre();
    // The running application's version is what the row shows as installed.
    const bool installed = OtaPresenter::isValidVersion(ota->getOtaItem(ModuleType::stelo)->currentVersion());
    // An invalid current version makes the dialog say "Install" rather than "Install Update", as
    // the presenter's table gives for a downloaded offer in the dialog.
    EXPECT_EQ(textOf(inRow(kApp, "otaProgressButton")), installed ? "Install Update" : "Install");

    // Declined: back to "downloaded" with its dot.
    click(inRow(kApp, "otaProgressButton"));
    // Clicking install first raises a confirmation alert; nothing is installed until it is
    // answered.
    ASSERT_TRUE(test::eventually([&] { return item("alertCancel") != nullptr; }));
    EXPECT_EQ(item("alertMessage")->property("text").toString(),
              "Update version, quit the software to apply the update");
    click(item("alertCancel"));
    ASSERT_TRUE(test::eventually(
        [&] { return ota->getOtaItem(ModuleType::stelo)->status() == OtaStatus::downloaded; }));
    // The alert must also leave the screen, and the declined install must not have run the script.
    ASSERT_TRUE(test::eventually([&] { return item("alertCancel") == nullptr; }, test::kFramesWaitMs));
    EXPECT_FALSE(installerRan());

    // Second attempt, confirmed: the script runs and the exit hook is called exactly once.
    click(inRow(kApp, "otaProgressButton"));
    ASSERT_TRUE(test::eventually([&] { return item("alertConfirm") != nullptr; }));
    click(item("alertConfirm"));
    ASSERT_TRUE(test::eventually([&] { return installerRan() && exits == 1; }, test::kFramesWaitMs));
}

TEST_F(OtaCentreUiTest, ACorruptedFileIsToldAndTheRowOffersTheCheckAgain) {
    const OTAInfo info = seedDownloadedDepthUpdate();
    start();
    // Damaged on disk after the start verified it.
    writeFile(info, false);
    openCentre();
    ASSERT_EQ(textOf(inRow(kDepth, "otaProgressButton")), "Install Update");
    // Installing checks the file again and finds it damaged: a toast says so, the row falls back
    // to the check button, the offer is dropped and the damaged file is deleted.
    click(inRow(kDepth, "otaProgressButton"));
    ASSERT_TRUE(test::eventually(
        [&] { return toasts().contains(QStringLiteral("Update file corrupted. Please download again.")); }));
    test::saveScreenshot(window->grabWindow(), QStringLiteral("update_dialog_file_corrupted"));
    ASSERT_TRUE(
        test::eventually([&] { return textOf(inRow(kDepth, "otaPlainButton")) == "Check for Updates"; }));
    EXPECT_FALSE(ota->getOtaItem(ModuleType::nerinDepth3d)->hasOffer());
    EXPECT_FALSE(otaFileExists(info));
}

TEST_F(OtaCentreUiTest, AnOfferChangedDuringTheCheckIsNotToldAsACorruptedFile) {
    seedDownloadedDepthUpdate();
    start();
    openCentre();
    const OtaItemPtr depth = ota->getOtaItem(ModuleType::nerinDepth3d);
    // A newer offer comes while the good file of the old one is checked.
    duringCheck = [&]() -> QCoro::Task<> {
        ota->updateOtaInfo(depth, fileOffer(ModuleType::nerinDepth3d, QStringLiteral("2.5.0.0")));
        co_return;
    };
    click(inRow(kDepth, "otaProgressButton"));
    // The manager's log line marks that it saw the offer change; the test waits on it before
    // reading the row.
    ASSERT_TRUE(test::eventually([&] {
        return !mainLog()
                    .filter(QStringLiteral(
                        "checkFileAndRollbackOta ModuleType.nerinDepth3d the offer changed during the check"))
                    .isEmpty();
    }));
    // The row offers the new update.
    ASSERT_TRUE(
        test::eventually([&] { return textOf(inRow(kDepth, "otaPlainButton")) == "Download Update"; }));
    EXPECT_EQ(inRow(kDepth, "otaChip")->property("text").toString(), "Updatable 2.5.0.0");
    const QImage screen = window->grabWindow();
    EXPECT_TRUE(test::saveScreenshot(screen, QStringLiteral("update_dialog_offer_changed_during_check")));
    // No corrupted-file toast, and the item is back to available for the newer offer.
    EXPECT_FALSE(toasts().contains(QStringLiteral("Update file corrupted. Please download again.")));
    EXPECT_EQ(depth->status(), OtaStatus::available);
}

TEST_F(OtaCentreUiTest, AnInstallerThatDoesNotStartIsToldAndTheRowOffersTheInstallAgain) {
    test::ScopedEnv env;
    // /bin/false exits at once with a failure status.
    env.set("STELO_OPENER", "/bin/false");
    seedDownloadedDepthUpdate();
    start();
    openCentre();
    // With STELO_OPENER set to /bin/false the install fails to start: the toast and the log line
    // say so, and the row returns to offering the install with its dot.
    click(inRow(kDepth, "otaProgressButton"));
    ASSERT_TRUE(test::eventually([&] {
        return toasts().contains(QStringLiteral("Failed to update component. The game may be running."));
    }));
    test::saveScreenshot(window->grabWindow(), QStringLiteral("update_dialog_install_failed"));
    EXPECT_FALSE(
        mainLog()
            .filter(QStringLiteral("_installOneOTA ModuleType.nerinDepth3d the installer did not start"))
            .isEmpty());
    ASSERT_TRUE(
        test::eventually([&] { return textOf(inRow(kDepth, "otaProgressButton")) == "Install Update"; }));
    EXPECT_TRUE(inRow(kDepth, "otaRedDot"));
}

TEST_F(OtaCentreUiTest, AFullDiskIsToldAsAFailedInstallAndTheDownloadStaysForTheNextTry) {
    // 1 << 20 = 1,048,576 bytes of room, against an installer of more than 2 MiB.
    constexpr qint64 kDisk = 1 << 20;
    // A 2 MiB installer, downloaded and verified; the copy an install runs has 1 MiB of room.
    const QByteArray content = "#!/bin/sh\necho ran > '" + recordDir.filePath("ran").toUtf8() +
                               "'\nexit 0\n#" + QByteArray(2 << 20, 'x') + "\n";
    // The script exits before its padding, which sits on a # comment line anyway, so only the size
    // matters to the copy.
    const OTAInfo info = test::offerOfContent(ModuleType::nerinDepth3d, QStringLiteral("2.4.0.0"), content);
    const QString downloaded = prefix.writeOtaFile(ModuleType::nerinDepth3d, info.fileName, content);
    QFile::setPermissions(downloaded, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Seeded straight as downloaded, so the row opens on the install.
    seed(ModuleType::nerinDepth3d, OtaStatus::downloaded, info);
    // A 1 MiB disk is mounted over the installers directory where that is allowed; mounted() tells
    // whether it worked.
    test::SmallDisk disk(prefix.installersDir(), kDisk);
    if (!disk.mounted()) {
        // No right to mount here: the copy's writes fail as the disk's would.
        copyWriter = [](QFile &copy, QByteArrayView bytes) -> std::optional<QString> {
            if (copy.size() + bytes.size() > kDisk) {
                return QString::fromLocal8Bit(std::strerror(ENOSPC));
            }
            return writeToCopy(copy, bytes);
        };
    }
    start();
    openCentre();
    const OtaItemPtr depth = ota->getOtaItem(ModuleType::nerinDepth3d);
    ASSERT_EQ(textOf(inRow(kDepth, "otaProgressButton")), "Install Update");
    // The failed copy is told as a failed install, the same toast as an installer that does not
    // start.
    click(inRow(kDepth, "otaProgressButton"));
    ASSERT_TRUE(test::eventually([&] {
        return toasts().contains(QStringLiteral("Failed to update component. The game may be running."));
    }));
    test::saveScreenshot(window->grabWindow(), QStringLiteral("update_dialog_disk_full"));
    // A full disk must not be mistaken for a damaged file: status, offer version and the
    // downloaded bytes all stay as they were.
    EXPECT_FALSE(toasts().contains(QStringLiteral("Update file corrupted. Please download again.")));
    ASSERT_TRUE(
        test::eventually([&] { return textOf(inRow(kDepth, "otaProgressButton")) == "Install Update"; }));
    EXPECT_EQ(depth->status(), OtaStatus::downloaded);
    EXPECT_EQ(depth->offerVersion(), QStringLiteral("2.4.0.0"));
    EXPECT_EQ(test::readFileAt(downloaded), content);
    // The write error appears in the otaChecker log with the system's message and in the main log
    // under the install step.
    EXPECT_FALSE(prefix.logs.todayLines(QStringLiteral("otaChecker"))
                     .filter(QStringLiteral("the installer copy could not be written"))
                     .filter(QStringLiteral("No space left on device"))
                     .isEmpty());
    EXPECT_FALSE(mainLog()
                     .filter(QStringLiteral(
                         "_installOneOTA ModuleType.nerinDepth3d the installer copy could not be written"))
                     .isEmpty());
    // The half-written copy made no room for itself.
    EXPECT_TRUE(QDir(prefix.installersDir()).isEmpty());
    EXPECT_FALSE(installerRan());

    // Room again: the same download installs.
    if (disk.mounted()) {
        ASSERT_TRUE(disk.resize(8 * kDisk));
    } else {
        copyWriter = writeToCopy;
    }
    click(inRow(kDepth, "otaProgressButton"));
    // The same download, with no new transfer, now installs and runs the script.
    ASSERT_TRUE(test::eventually([&] { return installerRan(); }));
}

// A module without its program offers its downloaded update as "Install", a word some languages
// make too long for the button: under the pointer it scrolls, and its letters stay drawn on the
// full face, inside the label's insets.
TEST_F(OtaCentreUiTest, AnInstallLabelThatScrollsUnderThePointerStaysDrawn) {
    // QFile::remove returns false when there is nothing to remove, so the assert also proves the
    // fixture had placed the program.
    ASSERT_TRUE(QFile::remove(prefix.logs.prefix().root() + QLatin1Char('/') + test::kDepthExe));
    seedDownloadedDepthUpdate();
    start();
    // Two locales in one test: each loads its strings and builds a fresh centre, so the button's
    // text is that locale's install word.
    for (const Locale &locale : {Locale(QStringLiteral("de"), QStringLiteral("DE")),
                                 Locale(QStringLiteral("ja"), QStringLiteral("JP"))}) {
        const QString tag = locale.toString();
        SCOPED_TRACE(tag.toStdString());
        S::load(locale);
        openCentre();
        QQuickItem *button = inRow(kDepth, "otaProgressButton");
        ASSERT_TRUE(button);
        // Compared with the loaded strings rather than a fixed translation.
        ASSERT_EQ(textOf(button), S::current().str_to_install());
        QQuickItem *label = test::findItemBelow(button, QStringLiteral("progressLabel"));
        ASSERT_TRUE(label);
        // The label must overflow, or the marquee would not be exercised at all.
        ASSERT_TRUE(label->property("overflowing").toBool());

        // The pointer comes from outside the button, wherever the last test left it.
        QTest::mouseMove(window.get(), QPoint(5, 590));
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseMove(window.get(), centre.toPoint());
        // The marquee has begun its pass.
        ASSERT_TRUE(test::eventually(
            [&] {
                const QQuickItem *row = test::findItemBelow(label, QStringLiteral("marqueeRow"));
                // x below -4 means the row has moved more than 4 px left of the label's edge.
                return row != nullptr && row->x() < -4;
            },
            test::kFramesWaitMs));
        const QImage screen = window->grabWindow();
        EXPECT_TRUE(test::saveScreenshot(screen, QStringLiteral("update_dialog_install_scrolling_") + tag));

        const QPointF origin = button->mapToScene(QPointF(0, 0));
        const QPointF labelOrigin = label->mapToScene(QPointF(0, 0));
        const qreal ratio = screen.devicePixelRatio();
        // The face under the pointer, left of the label's inset at mid height.
        const QColor face = screen.pixelColor(qRound((origin.x() + 3) * ratio),
                                              qRound((origin.y() + button->height() / 2) * ratio));
        const QColor ink = XColors::onPrimary();
        const QRectF labelArea(labelOrigin, QSizeF(label->width(), label->height()));
        // inkPixels counts pixels in the area that match the onPrimary ink against the sampled
        // face; more of them than the label is tall, e.g. over 24 for a 24-px label, means letters
        // are drawn.
        EXPECT_GT(test::inkPixels(screen, labelArea, ink, face), label->height())
            << "face " << face.name().toStdString();
        // Nothing of the words in the insets either side of the label.
        const QRectF leftInset(origin.x() + 2, labelOrigin.y(), labelOrigin.x() - origin.x() - 4,
                               label->height());
        const qreal labelRight = labelOrigin.x() + label->width();
        const QRectF rightInset(labelRight + 2, labelOrigin.y(),
                                origin.x() + button->width() - labelRight - 4, label->height());
        EXPECT_EQ(test::inkPixels(screen, leftInset, ink, face), 0);
        EXPECT_EQ(test::inkPixels(screen, rightInset, ink, face), 0);
    }
}

TEST_F(OtaCentreUiTest, TheUpdateBarOffersOnlyTheApplicationsUpdate) {
    seedDownloadedAppUpdate();
    start();
    // The bar at the same 0.6 scale shows the version text and the application's install button.
    show("Component.onCompleted: Units.scale = 0.6\nOtaBar { width: parent.width }");
    EXPECT_TRUE(item("otaBarVersion")->property("text").toString().startsWith("Version Number "));
    EXPECT_EQ(textOf(item("otaProgressButton")), "Install Update");
    // Setting the application item's status to none removes both button kinds from the bar.
    ota->getOtaItem(ModuleType::stelo)->updateStatus(OtaStatus::none);
    ASSERT_TRUE(test::eventually(
        [&] { return item("otaProgressButton") == nullptr && item("otaPlainButton") == nullptr; }));
}

} // namespace
} // namespace stelo
