#include "ota/ota_manager_fixture.h"

#include "support/qt_printers.h"
#include "utils/async/run_detached.h"

#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

    // An installer that writes its working folder and arguments, one a line, to the record.
    OtaItemPtr itemWithInstaller(ModuleType type, const QString &version, bool executable = true) {
        const QByteArray script =
            "#!/bin/sh\n{ pwd -P; for a in \"$@\"; do echo \"$a\"; done; } > '" + record().toUtf8() + "'\n";
        OTAInfo info = test::offer(
            type, version, false,
            QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Md5).toHex()),
            script.size());
        const QString path = prefix.writeOtaFile(info.fileName, script);
        if (executable) {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return std::make_shared<OtaItem>(type, QString(), QString(), 1.0, info, 4, prefix.store.get());
    }

    QString canonicalOtaDir() const { return QFileInfo(prefix.otaDir()).canonicalFilePath(); }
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
    ASSERT_TRUE(test::eventually([&] { return recorded().size() == 2; }));
    EXPECT_EQ(recorded(), (QStringList{canonicalOtaDir(), QStringLiteral("/S")}));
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
}

TEST_F(OtaInstallTest, TheDepthModuleKeepsTheApplicationAndItsPollEndsWhenTheVersionArrives) {
    prefix.installDepth("version32.exe");
    auto ota = makeOta();
    const OtaItemPtr item = itemWithInstaller(ModuleType::nerinDepth3d, QStringLiteral("2.3.4.5"));
    EXPECT_TRUE(test::await(ota->installOneOTA(item)));
    ASSERT_TRUE(test::eventually([&] { return recorded().size() == 1; }));
    EXPECT_EQ(recorded(), QStringList{canonicalOtaDir()});
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(item->status(), 5);
    const QString file = prefix.otaDir() + QLatin1Char('/') + item->otaInfo()->fileName;

    // The installer put the new version in place.
    prefix.installDepth("version64.exe");
    ASSERT_TRUE(test::eventually([&] { return item->status() == 0; }));
    EXPECT_EQ(item->currentVersion(), QStringLiteral("2.3.4.5"));
    EXPECT_FALSE(item->hasOffer());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(mainLog()
                     .filter(QStringLiteral(
                         "nerinDepth3d otaVersionCode = 2003004005, currentVersionCode = 2003004005"))
                     .isEmpty());
}

TEST_F(OtaInstallTest, ThePollCountsOnlyWhileInstallingAndGivesUpAfterSixtyAttempts) {
    auto ota = makeOta();
    const OtaItemPtr item = itemWithInstaller(ModuleType::nerinDepth3d, QStringLiteral("3.0.0.0"));
    const QString file = prefix.otaDir() + QLatin1Char('/') + item->otaInfo()->fileName;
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
    return test::offer(
        ModuleType::nerinDepth3d, version, false,
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()),
        content.size());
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
        makeExecutable(prefix.writeOtaFile(checked.fileName, verified));
        // The newer offer's file is there, but it is not what that offer names.
        newer = offerOf(QStringLiteral("2.5.0.0"), "another installer");
        makeExecutable(prefix.writeOtaFile(newer.fileName, namingInstaller("unverified", record())));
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

    QString otaFile(const OTAInfo &info) const { return prefix.otaDir() + QLatin1Char('/') + info.fileName; }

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

TEST(InstallerFolder, OnlyALowerCaseExeIsCutToItsFolder) {
    const struct {
        const char *path;
        const char *folder;
    } cases[] = {
        {"C:\\x\\setup.exe", "C:\\x"},
        {"C:\\x\\setup.EXE", "C:\\x\\setup.EXE"},
        {"/home/u/ota/setup.exe", "/home/u/ota"},
        {"/home/u/ota/setup.msi", "/home/u/ota/setup.msi"},
        {"C:\\x\\", "C:\\x\\"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WindowsAPI::_getPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder));
    }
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
