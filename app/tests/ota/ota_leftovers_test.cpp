// What updates leave in the update folder goes at the next start: installer copies no running
// process uses, and the files earlier versions downloaded into the folder itself. Whatever a
// process still uses, and whatever those versions never wrote, stays.

#include "ota/ota_manager_fixture.h"

#include "support/qt_printers.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace stelo {
namespace {

class OtaLeftoversTest : public test::SteloOtaTest {
protected:
    QString inOtaDir(const QString &relative) const { return prefix.otaDir() + QLatin1Char('/') + relative; }
    bool exists(const QString &relative) const { return QFileInfo::exists(inOtaDir(relative)); }
    // Starts the manager and waits for the removal the start begins.
    std::unique_ptr<SteloOta> startAndSweep() {
        auto ota = started();
        test::await(ota->untilLeftoversSwept());
        return ota;
    }
    QStringList checkerLog() const { return prefix.logs.todayLines(QStringLiteral("otaChecker")); }
};

TEST_F(OtaLeftoversTest, AStartRemovesWhatNoProcessUsesAndWhatEarlierVersionsWrote) {
    // The items keep their stored state through the start.
    failOffers();
    // The item's download, stored by an earlier version, with its file in the module's folder.
    const OTAInfo stored = offerWithFile(ModuleType::nerinDepth3d, QStringLiteral("2.4.0.0"), true);
    seed(ModuleType::nerinDepth3d, 4, stored);
    const QString storedName = stored.fileName;
    const QByteArray meta = R"({"url":"http://127.0.0.1:1/ota/x.exe","validator":"\"abc\""})";
    const QStringList removed{
        // A copy whose install poll was cut short by a quit, and one of the application's own.
        QStringLiteral("installers/nerinDepth3d-Ab12Cd/setup_2.4.0.0.exe"),
        QStringLiteral("installers/stelo-Ef34Gh/Stelo Setup.exe"),
        // The earlier versions' downloads: the stored offer's file and parts, and a partial
        // download of another offer, known by its form.
        storedName,
        storedName + QStringLiteral(".part"),
        storedName + QStringLiteral(".part.json"),
        QStringLiteral("setup_2.3.0.0.exe.part"),
        QStringLiteral("setup_2.3.0.0.exe.part.json"),
    };
    const QStringList kept{
        // The copy whose installer runs.
        QStringLiteral("installers/nerinDepth3d-Ij56Kl/setup_2.4.0.0.exe"),
        // Names no install gives its copy.
        QStringLiteral("installers/nerinDepth3d-old/setup.exe"),
        QStringLiteral("installers/mine/setup.exe"),
        QStringLiteral("installers/notes.txt"),
        // The current download, and files by names no stored offer or partial download gives.
        QStringLiteral("nerinDepth3d/") + storedName,
        QStringLiteral("readme.txt"),
        QStringLiteral("setup_2.3.0.0.exe"),
        QStringLiteral("notes.part"),
        QStringLiteral("notes.part.json"),
    };
    for (const QString &name : removed + kept) {
        if (!exists(name)) {
            test::writeFileAt(inOtaDir(name), name.endsWith(QStringLiteral("exe.part.json"))
                                                  ? meta
                                                  : QByteArray("user's notes"));
        }
    }
    // A folder by the file name of another stored offer is no download of ours.
    seed(ModuleType::stelo, OtaStatus::available, test::offer(ModuleType::stelo, QStringLiteral("9.0.0.0")));
    QDir().mkpath(inOtaDir(QStringLiteral("setup_9.0.0.0.exe")));
    auto running =
        std::make_unique<test::ProcessIn>(prefix.installersDir() + QStringLiteral("/nerinDepth3d-Ij56Kl"));

    auto ota = startAndSweep();
    for (const QString &name : removed) {
        EXPECT_FALSE(exists(name)) << name.toStdString();
    }
    for (const QString &name : kept) {
        EXPECT_TRUE(exists(name)) << name.toStdString();
    }
    EXPECT_TRUE(exists(QStringLiteral("setup_9.0.0.0.exe")));
    const QStringList log = checkerLog();
    for (const QString &name : {storedName, storedName + QStringLiteral(".part.json")}) {
        EXPECT_EQ(log.filter(QStringLiteral("removed %1, a download of an earlier version").arg(name)).size(),
                  1)
            << name.toStdString();
    }
    EXPECT_EQ(log.filter(QStringLiteral("removed the installer copy ")).size(), 2);
    EXPECT_EQ(log.filter(QStringLiteral("nerinDepth3d-Ij56Kl: a running process uses it")).size(), 1);
    // The download the item holds is still verified and installable.
    EXPECT_EQ(ota->getOtaItem(ModuleType::nerinDepth3d)->status(), OtaStatus::downloaded);

    // Once its installer has ended, the next start removes the copy it ran.
    running->end();
    ota.reset();
    ota = startAndSweep();
    EXPECT_FALSE(exists(QStringLiteral("installers/nerinDepth3d-Ij56Kl")));
    EXPECT_EQ(checkerLog().filter(QStringLiteral("removed the installer copy ")).size(), 3);
}

} // namespace
} // namespace stelo
