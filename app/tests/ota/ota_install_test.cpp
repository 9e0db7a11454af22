#include "ota/ota_manager_fixture.h"

#include "support/qt_printers.h"
#include "utils/async/run_detached.h"

#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using namespace std::chrono_literals;

class OtaInstallTest : public test::SteloOtaTest {
protected:
    void SetUp() override {
        SteloOtaTest::SetUp();
        // A thousandth of every wait: the ten-second poll steps become 10 ms.
        installer.wait = [](std::chrono::microseconds duration) -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(duration / 1000));
        };
        installer.exitApplication = [this]() -> QCoro::Task<> {
            ++exits;
            co_return;
        };
    }

    // An installer that writes its working folder, the path it was started as and its
    // arguments, one a line, to the record.
    OtaItemPtr itemWithInstaller(ModuleType type, const QString &version, bool executable = true,
                                 const QString &fileName = QString()) {
        const QByteArray script =
            "#!/bin/sh\n{ pwd -P; echo \"$0\"; for a in \"$@\"; do echo \"$a\"; done; } > '" +
            record().toUtf8() + "'\n";
        return itemWithScript(type, version, script, executable, fileName);
    }

    OtaItemPtr itemWithScript(ModuleType type, const QString &version, const QByteArray &script,
                              bool executable = true, const QString &fileName = QString()) {
        OTAInfo info = test::offerOfContent(type, version, script);
        if (!fileName.isEmpty()) {
            info.fileName = fileName;
        }
        const QString path = prefix.writeOtaFile(type, info.fileName, script);
        if (executable) {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return std::make_shared<OtaItem>(type, QString(), QString(), 1.0, info, 4, prefix.store.get());
    }

    // The installer ran as the copy its install made: under the downloaded file's name, in a
    // folder of that install alone below the installers' folder, which was its working folder.
    // Gives the arguments it got.
    QStringList ranAsCopy(ModuleType type, const QString &fileName) const {
        const QStringList lines = recorded();
        if (lines.size() < 2) {
            ADD_FAILURE() << "nothing recorded";
            return {};
        }
        const QFileInfo started(lines.at(1));
        EXPECT_EQ(started.fileName(), fileName);
        const QString folder = started.dir().dirName();
        EXPECT_TRUE(folder.startsWith(moduleTypeName(type) + QLatin1Char('-'))) << folder.toStdString();
        EXPECT_EQ(lines.at(0),
                  QFileInfo(prefix.installersDir()).canonicalFilePath() + QLatin1Char('/') + folder);
        return lines.mid(2);
    }

    QStringList installerCopies() const {
        return QDir(prefix.installersDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Completes once the process whose id the file holds has ended (or is a zombie, which
    // holds no folder), or after the test kit's wait.
    static QCoro::Task<> untilEnded(QString pidFile) {
        for (int waited = 0; waited < test::kFramesWaitMs; waited += 5) {
            const QByteArray pid = test::readFileAt(pidFile).trimmed();
            const QByteArray stat =
                test::readFileAt(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
            if (stat == "<missing>" || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z") {
                co_return;
            }
            co_await QCoro::sleepFor(5ms);
        }
    }
    QString record() const { return recordDir.filePath(QStringLiteral("argv")); }
    QStringList recorded() const {
        QFile file(record());
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                   : QStringList();
    }

    QTemporaryDir recordDir;
    int exits = 0;
};

TEST_F(OtaInstallTest, TheModLauncherInstallsSilentlyAndTheApplicationEnds) {
    auto ota = makeOta();
    const OtaItemPtr item = itemWithInstaller(ModuleType::modLauncher, QStringLiteral("1.0.0.0"));
    const QString address = item->otaInfo()->url;
    EXPECT_TRUE(test::await(ota->installOneOTA(item)));
    ASSERT_TRUE(test::eventually([&] { return recorded().size() == 3; }));
    EXPECT_EQ(ranAsCopy(ModuleType::modLauncher, item->otaInfo()->fileName),
              QStringList{QStringLiteral("/S")});
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(item->status(), 5);
    // The stored offer still names where the update came from.
    EXPECT_EQ(item->otaInfo()->url, address);
    EXPECT_TRUE(
        prefix.store->getString(OtaItem::storeKey(ModuleType::modLauncher), QString()).contains(address));
}

TEST_F(OtaInstallTest, AnInstallerThatDoesNotStartKeepsTheApplicationAndTheDownload) {
    test::ScopedEnv env;
    env.set("STELO_OPENER", "/bin/false");
    auto ota = makeOta();
    const OtaItemPtr item = itemWithInstaller(ModuleType::stelo, QStringLiteral("9.0.0.0"), false);
    EXPECT_FALSE(test::await(ota->installOneOTA(item)));
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(item->status(), 4);
    EXPECT_FALSE(mainLog()
                     .filter(QStringLiteral("_installOneOTA ModuleType.stelo the installer did not start"))
                     .isEmpty());
    // The copy it would have run goes; the download stays for the next try.
    EXPECT_TRUE(test::eventually([&] { return installerCopies().isEmpty(); }));
    EXPECT_TRUE(QFile::exists(prefix.otaFile(ModuleType::stelo, item->otaInfo()->fileName)));
}

TEST_F(OtaInstallTest, TheDepthModuleKeepsTheApplicationAndItsPollEndsWhenTheVersionArrives) {
    prefix.installDepth("version32.exe");
    auto ota = makeOta();
    const OtaItemPtr item = itemWithInstaller(ModuleType::nerinDepth3d, QStringLiteral("2.3.4.5"));
    EXPECT_TRUE(test::await(ota->installOneOTA(item)));
    ASSERT_TRUE(test::eventually([&] { return recorded().size() == 2; }));
    EXPECT_EQ(ranAsCopy(ModuleType::nerinDepth3d, item->otaInfo()->fileName), QStringList());
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(item->status(), 5);
    const QString file = prefix.otaFile(ModuleType::nerinDepth3d, item->otaInfo()->fileName);

    // The installer put the new version in place.
    prefix.installDepth("version64.exe");
    ASSERT_TRUE(test::eventually([&] { return item->status() == 0; }));
    EXPECT_EQ(item->currentVersion(), QStringLiteral("2.3.4.5"));
    EXPECT_FALSE(item->hasOffer());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(test::eventually([&] { return installerCopies().isEmpty(); }));
    EXPECT_FALSE(mainLog()
                     .filter(QStringLiteral(
                         "nerinDepth3d otaVersionCode = 2003004005, currentVersionCode = 2003004005"))
                     .isEmpty());
}

TEST_F(OtaInstallTest, TheCopyGoesOnceTheVersionIsInPlaceAndItsInstallerHasEnded) {
    prefix.installDepth("version32.exe");
    // An installer that puts the new version in place and runs on until the test lets it end.
    const QString release = recordDir.filePath(QStringLiteral("release"));
    const QString pidFile = recordDir.filePath(QStringLiteral("pid"));
    const QString installed = prefix.logs.prefix().root() + QLatin1Char('/') + test::kDepthExe;
    const QByteArray script = "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() +
                              "'\ncp '" STELO_PE_FIXTURE_DIR "/version64.exe' '" + installed.toUtf8() +
                              "'\nwhile [ ! -e '" + release.toUtf8() + "' ]; do sleep 0.05; done\n";
    OtaItemPtr item;
    QStringList copiesWhileItRuns;
    // The poll's steps are a thousandth of the application's; the first step after the version
    // was seen finds the installer running, and lets it end.
    installer.wait = [&](std::chrono::microseconds duration) -> QCoro::Task<> {
        if (item && item->status() == OtaStatus::none && copiesWhileItRuns.isEmpty()) {
            copiesWhileItRuns = installerCopies();
            test::writeFileAt(release, "end");
            co_await untilEnded(pidFile);
        }
        co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(duration / 1000));
    };
    auto ota = makeOta();
    item = itemWithScript(ModuleType::nerinDepth3d, QStringLiteral("2.3.4.5"), script);
    EXPECT_TRUE(test::await(ota->installOneOTA(item)));
    ASSERT_TRUE(test::eventually([&] { return item->status() == OtaStatus::none; }));
    EXPECT_EQ(item->currentVersion(), QStringLiteral("2.3.4.5"));
    ASSERT_TRUE(test::eventually([&] { return installerCopies().isEmpty(); }));
    EXPECT_EQ(copiesWhileItRuns.size(), 1);
    EXPECT_EQ(mainLog().filter(QStringLiteral("waits for its installer to end")).size(), 1);
    // The worker writes its line once the folder is gone.
    EXPECT_TRUE(test::eventually([&] {
        return prefix.logs.todayLines(QStringLiteral("otaChecker"))
                   .filter(QStringLiteral("removed the installer copy ") + prefix.installersDir())
                   .size() == 1;
    }));
}

TEST_F(OtaInstallTest, AReinstallKeepsTheCopyWhoseInstallerRuns) {
    const QString running = prefix.installersDir() + QStringLiteral("/nerinDepth3d-Ab12Cd");
    const QString left = prefix.installersDir() + QStringLiteral("/nerinDepth3d-Ef34Gh");
    const QString otherModule = prefix.installersDir() + QStringLiteral("/modLauncher-Ij56Kl");
    for (const QString &folder : {running, left, otherModule}) {
        test::writeFileAt(folder + QStringLiteral("/setup.exe"), "an earlier installer");
    }
    const test::ProcessIn installerStillRunning(running);
    auto ota = makeOta();
    const OtaItemPtr item = itemWithInstaller(ModuleType::nerinDepth3d, QStringLiteral("3.0.0.0"));
    EXPECT_TRUE(test::await(ota->installOneOTA(item)));
    ASSERT_TRUE(test::eventually([&] { return recorded().size() == 2; }));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(otherModule));
    EXPECT_EQ(installerCopies().size(), 3);
}

TEST_F(OtaInstallTest, ThePollCountsOnlyWhileInstallingAndGivesUpAfterSixtyAttempts) {
    auto ota = makeOta();
    const OtaItemPtr item = itemWithInstaller(ModuleType::nerinDepth3d, QStringLiteral("3.0.0.0"));
    const QString file = prefix.otaFile(ModuleType::nerinDepth3d, item->otaInfo()->fileName);
    EXPECT_TRUE(test::await(ota->installOneOTA(item)));
    // The user cancelled: while the item is not installing the poll neither counts nor ends.
    item->updateStatus(4);
    test::await(QCoro::sleepFor(1000ms));
    EXPECT_EQ(item->status(), 4);
    EXPECT_TRUE(item->hasOffer());

    item->updateStatus(5);
    ASSERT_TRUE(test::eventually([&] { return item->status() == 0; }));
    EXPECT_FALSE(item->hasOffer());
    // Given up, not installed: the file was not removed as an installed one would be.
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(OtaInstallTest, WithoutAnOfferNothingIsInstalled) {
    auto ota = makeOta();
    auto item = std::make_shared<OtaItem>(ModuleType::nerinDepth3d, QString(), QString(), 0.0, std::nullopt,
                                          4, prefix.store.get());
    EXPECT_FALSE(test::await(ota->installOneOTA(item)));
    EXPECT_EQ(item->status(), 0);
    EXPECT_FALSE(
        mainLog().filter(QStringLiteral("_installOneOTA ModuleType.nerinDepth3d otaInfo is null")).isEmpty());
}

// An installer that writes its own name to the record.
QByteArray namingInstaller(const QByteArray &name, const QString &record) {
    return "#!/bin/sh\necho " + name + " > '" + record.toUtf8() + "'\n";
}

OTAInfo offerOf(const QString &version, const QByteArray &content) {
    return test::offerOfContent(ModuleType::nerinDepth3d, version, content);
}

// While the downloaded installer is checked before it runs, the backend's answer for the item
// changes its offer: replaced by a newer offer whose file is not the offered one, or withdrawn.
class InstallDuringAnAnswer : public OtaInstallTest {
protected:
    void SetUp() override {
        OtaInstallTest::SetUp();
        // A hundredth of every wait: the installed version is followed in steps of 100 ms.
        installer.wait = [](std::chrono::microseconds duration) -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(duration / 100));
        };
        // The item keeps its stored state through the start.
        failOffers();
        prefix.installDepth("version32.exe");
        const QByteArray verified = namingInstaller("verified", record());
        checked = offerOf(QStringLiteral("2.3.4.5"), verified);
        makeExecutable(prefix.writeOtaFile(ModuleType::nerinDepth3d, checked.fileName, verified));
        // The newer offer's file is there, but it is not what that offer names.
        newer = offerOf(QStringLiteral("2.5.0.0"), "another installer");
        makeExecutable(prefix.writeOtaFile(ModuleType::nerinDepth3d, newer.fileName,
                                           namingInstaller("unverified", record())));
        seed(ModuleType::nerinDepth3d, 4, checked);
        ota = started();
        item = ota->getOtaItem(ModuleType::nerinDepth3d);
        ASSERT_EQ(item->status(), 4);
        CacheManager::getInstance().clear();
    }

    static void makeExecutable(const QString &path) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The check of the item's own update, while it holds: asks the backend, and goes on once the
    // answer is back, applied or waiting.
    void answerDuringTheCheck() {
        duringCheck = [this]() -> QCoro::Task<> {
            const qsizetype asked = requestsTo(test::kOffersPath);
            runDetached(ota->checkOta(ModuleType::nerinDepth3d), QStringLiteral("test"));
            for (int i = 0; i < 2000 && (requestsTo(test::kOffersPath) == asked || item->querying()); ++i) {
                co_await QCoro::sleepFor(5ms);
            }
        };
    }

    QString otaFile(const OTAInfo &info) const {
        return prefix.otaFile(ModuleType::nerinDepth3d, info.fileName);
    }

    // Installs while the answer arrives; the answer waits until the installed version is there.
    void installWhileAnswered() {
        answerDuringTheCheck();
        EXPECT_TRUE(test::await(ota->installOneOTA(item)));
        ASSERT_TRUE(test::eventually([&] { return !recorded().isEmpty(); }));
        EXPECT_EQ(recorded(), QStringList{QStringLiteral("verified")});
        EXPECT_FALSE(
            mainLog()
                .filter(QStringLiteral("the answer for ModuleType.nerinDepth3d waits for its install"))
                .isEmpty());
        EXPECT_EQ(item->status(), 5);
        EXPECT_EQ(item->offerVersion(), QStringLiteral("2.3.4.5"));
        // The installer put its version in place.
        prefix.installDepth("version64.exe");
        ASSERT_TRUE(test::eventually([&] { return item->status() != 5; }));
        EXPECT_EQ(item->currentVersion(), QStringLiteral("2.3.4.5"));
        EXPECT_FALSE(QFile::exists(otaFile(checked)));
    }

    OTAInfo checked;
    OTAInfo newer;
    std::unique_ptr<SteloOta> ota;
    OtaItemPtr item;
};

TEST_F(InstallDuringAnAnswer, AReplacingOfferWaitsAndTheVerifiedFileRuns) {
    replyOffers("[" + newer.toJson().toJson() + "]");
    installWhileAnswered();
    ASSERT_TRUE(test::eventually([&] { return item->offerVersion() == QStringLiteral("2.5.0.0"); }));
    EXPECT_EQ(item->status(), 1);
}

TEST_F(InstallDuringAnAnswer, AWithdrawingAnswerWaitsAndTheVerifiedFileRuns) {
    replyOffers("[]");
    installWhileAnswered();
    ASSERT_TRUE(test::eventually([&] {
        return !mainLog().filter(QStringLiteral("_checkOTAInternal type stored data is null")).isEmpty();
    }));
    EXPECT_FALSE(item->hasOffer());
    EXPECT_EQ(item->status(), 0);
}

TEST_F(InstallDuringAnAnswer, AnOfferChangedOtherwiseAbandonsTheInstall) {
    duringCheck = [this]() -> QCoro::Task<> {
        ota->updateOtaInfo(item, newer);
        co_return;
    };
    EXPECT_FALSE(test::await(ota->installOneOTA(item)));
    EXPECT_FALSE(
        mainLog()
            .filter(QStringLiteral("_installOneOTA ModuleType.nerinDepth3d abandoned: the offer changed"))
            .isEmpty());
    // The new offer stands as the answer left it, and nothing ran.
    EXPECT_EQ(item->offerVersion(), QStringLiteral("2.5.0.0"));
    EXPECT_EQ(item->status(), 1);
    EXPECT_TRUE(mainLog().filter(QStringLiteral("installModule")).isEmpty());
}

TEST_F(InstallDuringAnAnswer, AValidFileWhoseOfferChangedDuringTheCheckIsNotTakenForADamagedOne) {
    duringCheck = [this]() -> QCoro::Task<> {
        ota->updateOtaInfo(item, newer);
        co_return;
    };
    const qsizetype asked = requestsTo(test::kOffersPath);
    EXPECT_EQ(test::await(ota->checkFileAndRollbackOta(item)), SteloOta::OfferCheck::offerChanged);
    // The new offer stands as the answer left it, and the backend is not asked again.
    EXPECT_EQ(item->offerVersion(), QStringLiteral("2.5.0.0"));
    EXPECT_EQ(item->status(), 1);
    EXPECT_EQ(requestsTo(test::kOffersPath), asked);
    EXPECT_FALSE(
        mainLog()
            .filter(QStringLiteral(
                "checkFileAndRollbackOta ModuleType.nerinDepth3d the offer changed during the check"))
            .isEmpty());

    // Without a change the same valid file is valid.
    ota->updateOtaInfo(item, checked);
    makeExecutable(prefix.writeOtaFile(ModuleType::nerinDepth3d, checked.fileName,
                                       namingInstaller("verified", record())));
    EXPECT_EQ(test::await(ota->checkFileAndRollbackOta(item)), SteloOta::OfferCheck::valid);
}

TEST(InstallerFolder, EveryInstallerIsCutToItsFolder) {
    const struct {
        const char *path;
        const char *folder;
    } cases[] = {
        {"C:\\x\\setup.exe", "C:\\x"},
        {"C:\\x\\setup.EXE", "C:\\x"},
        {"C:\\x\\setup.Exe", "C:\\x"},
        {"/home/u/ota/setup.exe", "/home/u/ota"},
        {"/home/u/ota/setup.msi", "/home/u/ota"},
        {"/home/u/ota/install", "/home/u/ota"},
        {"C:\\x\\", "C:\\x"},
        {"setup.exe", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WindowsAPI::_getPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
    }
}

TEST_F(OtaInstallTest, AnInstallerOfAnyNameRunsInItsOwnFolder) {
    const char *names[] = {"setup.exe",  "Setup.EXE", "setup.Exe",
                           "Update.MSI", "install",   "Stereo Forge 3.0 Setup.EXE"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        QFile::remove(record());
        auto ota = makeOta();
        const OtaItemPtr item = itemWithInstaller(ModuleType::nerinDepth3d, QStringLiteral("3.0.0.0"), true,
                                                  QString::fromUtf8(name));
        EXPECT_TRUE(test::await(ota->installOneOTA(item)));
        ASSERT_TRUE(test::eventually([&] { return recorded().size() == 2; }));
        EXPECT_EQ(ranAsCopy(ModuleType::nerinDepth3d, QString::fromUtf8(name)), QStringList());
        EXPECT_EQ(item->status(), 5);
    }
}

TEST_F(OtaInstallTest, AFileSwappedWhileTheInstallWaitsDoesNotRun) {
    const OtaItemPtr item = itemWithInstaller(ModuleType::nerinDepth3d, QStringLiteral("3.0.0.0"));
    const QString downloaded = prefix.otaFile(ModuleType::nerinDepth3d, item->otaInfo()->fileName);
    const QByteArray swapped = namingInstaller("swapped", record());
    bool swappedIn = false;
    // At the first wait, the one before the launch, another file takes the download's place
    // in one step.
    installer.wait = [&](std::chrono::microseconds duration) -> QCoro::Task<> {
        if (!std::exchange(swappedIn, true)) {
            const QString beside = downloaded + QStringLiteral(".new");
            QFile file(beside);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(swapped);
            file.close();
            QFile::setPermissions(beside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            EXPECT_EQ(
                std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(downloaded).constData()),
                0);
        }
        co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(duration / 1000));
    };
    auto ota = makeOta();
    EXPECT_TRUE(test::await(ota->installOneOTA(item)));
    ASSERT_TRUE(swappedIn);
    ASSERT_TRUE(test::eventually([&] { return recorded().size() == 2; }));
    EXPECT_EQ(ranAsCopy(ModuleType::nerinDepth3d, item->otaInfo()->fileName), QStringList());
    QFile file(downloaded);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), swapped);
    // What ran is what was hashed, and the log says which bytes those were.
    EXPECT_FALSE(prefix.logs.todayLines(QStringLiteral("otaChecker"))
                     .filter(QStringLiteral("the installer to run: "))
                     .filter(item->otaInfo()->md5)
                     .isEmpty());
}

TEST(InstallerDispatch, AModuleWithoutAnInstallerRunsNothing) {
    int exits = 0;
    InstallerHooks hooks{[](std::chrono::microseconds) -> QCoro::Task<> { co_return; },
                         [&exits]() -> QCoro::Task<> {
                             ++exits;
                             co_return;
                         }};
    OTAInfo info = test::offer(ModuleType::launcher, QStringLiteral("1.0.0.0"));
    info.url = QStringLiteral("/nonexistent/setup.exe");
    EXPECT_TRUE(test::await(WindowsAPI::installModule(info, hooks)));
    EXPECT_EQ(exits, 0);
}

} // namespace
} // namespace stelo
