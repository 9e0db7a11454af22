/*
 * Drives the OTA manager end to end against a local range-capable file server and a real
 * FileDownloadService, checking item statuses, stored state, log lines and the Range headers the
 * server received. The fixture seeds one stored item, starts the manager, and points the offer's
 * URL, size and MD5 at content the server holds. restart() tears the manager and download service
 * down mid-transfer to check that a new run resumes from the partial file. The other tests cover
 * pausing, a missing remote file, a refused file name, offers replaced or withdrawn during a
 * download, the size and digest check, and two modules whose offers share a file name.
 */
#include "ota/ota_manager_fixture.h"
#include "support/eventually.h"

#include "manager/business/cache/cache_manager.h"
#include "utils/download/file_download_service.h"
#include "utils/download/partial_download.h"

#include "support/qt_printers.h"
#include "support/range_file_server.h"

#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace stelo {
namespace {

using namespace std::chrono_literals;

QByteArray installerBytes(qint64 size) {
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        // Each byte is a character from '0' upward; i=1 gives (13+0)%61=13, so '0'+13, and i=1000
        // gives (13000+1)%61=8. The i/1000 term shifts the pattern every 1000 bytes, so a
        // misplaced block changes the file and its digest.
        data[i] = char('0' + (i * 13 + i / 1000) % 61);
    }
    return data;
}

class OtaUpdateFlowTest : public test::SteloOtaTest {
protected:
    void SetUp() override {
        SteloOtaTest::SetUp();
        // The items keep their stored state: the backend does not answer.
        failOffers();
        // The test's service pointer is set to this fixture's real FileDownloadService; restart()
        // sets it again after replacing that service.
        service = downloadService.get();
    }

    // An offer for the depth module served by the file server.
    OTAInfo servedOffer(const QByteArray &content, const QString &version = QStringLiteral("2.4.0.0")) {
        OTAInfo info = fileOffer(ModuleType::nerinDepth3d, version);
        // The digest is lower-case hex of exactly the served bytes, and size is their byte count,
        // so a complete and correct download passes the check.
        info.md5 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
        info.size = content.size();
        info.url = files.url(info.fileName);
        files.serveContent(info.fileName, content);
        return info;
    }

    // The stored item is seeded before the manager starts, so the start restores it from the store
    // with the given status.
    OtaItemPtr startWith(int status, const OTAInfo &info) {
        seed(ModuleType::nerinDepth3d, status, info);
        ota = started();
        return ota->getOtaItem(ModuleType::nerinDepth3d);
    }

    // QFileInfo reports 0 for a missing file, so this also serves to wait for the partial file to
    // appear.
    qint64 partSize(const OTAInfo &info) const {
        return QFileInfo(PartialDownload::partPath(prefix.moduleDir(ModuleType::nerinDepth3d), info.fileName))
            .size();
    }

    void restart() {
        // The manager goes first and the service is replaced afterwards, so no manager is left
        // holding the service being destroyed.
        ota.reset();
        downloadService = std::make_unique<FileDownloadService>(DownloadOptions{10ms, 5s});
        service = downloadService.get();
    }

    std::unique_ptr<FileDownloadService> downloadService =
        std::make_unique<FileDownloadService>(DownloadOptions{10ms, 5s});
    test::RangeFileServer files;
    std::unique_ptr<SteloOta> ota;
};

TEST_F(OtaUpdateFlowTest, AnOfferDownloadsWithProgressAndEndsVerified) {
    const QByteArray content = installerBytes(2 * 1024 * 1024);
    const OTAInfo info = servedOffer(content);
    const OtaItemPtr item = startWith(1, info);
    QList<int> statuses;
    QObject::connect(item.get(), &OtaItem::changed, [&] {
        // Only changes of status are recorded, so repeated changed signals during progress do not
        // add duplicate entries.
        if (statuses.isEmpty() || statuses.last() != item->status()) {
            statuses << item->status();
        }
    });
    ota->downloadOta(item);
    ASSERT_TRUE(test::eventually([&] { return item->status() == 4; }, test::kFramesWaitMs));
    // The first recorded status is 2, the status the item holds while its download runs.
    EXPECT_EQ(statuses.first(), 2);
    EXPECT_EQ(item->downloadProcess(), 1.0);
    // Status 4 is read back from the store as well as from the live item.
    EXPECT_EQ(OtaItem::fromDb(ModuleType::nerinDepth3d, prefix.store.get())->status(), 4);
    QFile file(prefix.otaFile(ModuleType::nerinDepth3d, info.fileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
    const QStringList lines = mainLog();
    EXPECT_FALSE(
        lines.filter(QStringLiteral("TaskProgressUpdate ModuleType.nerinDepth3d progress：")).isEmpty());
    EXPECT_FALSE(
        lines.filter(QStringLiteral("TaskStatusUpdate ModuleType.nerinDepth3d status：complete")).isEmpty());

    // Asked again, the verified file is not downloaded a second time.
    const qsizetype served = files.requests().size();
    // The item is set back to 1 and asked again; because the verified file is already there, the
    // server gets no new request (2097152 = 2 * 1024 * 1024).
    item->updateStatus(1);
    ota->downloadOta(item);
    ASSERT_TRUE(test::eventually([&] { return item->status() == 4; }));
    EXPECT_EQ(files.requests().size(), served);
    EXPECT_FALSE(
        prefix.logs.todayLines(QStringLiteral("otaChecker"))
            .filter(QStringLiteral("_checkFile ModuleType.nerinDepth3d File already exists Size: 2097152"))
            .isEmpty());
}

TEST_F(OtaUpdateFlowTest, PauseShowsThreeAndContinuingAsksForTheRest) {
    const OTAInfo info = servedOffer(installerBytes(600 * 1024));
    // The test relies on the transfer still running once more than 64 KiB have reached the partial
    // file.
    files.script(test::heldReply);
    const OtaItemPtr item = startWith(1, info);
    ota->downloadOta(item);
    ASSERT_TRUE(test::eventually([&] { return partSize(info) > 64 * 1024; }));
    test::await(ota->pauseDownload(item));
    ASSERT_TRUE(test::eventually([&] { return item->status() == 3; }));
    const qint64 kept = partSize(info);

    ota->downloadOta(item);
    ASSERT_TRUE(test::eventually([&] { return item->status() == 4; }));
    // The continued request asks from the kept size onward: with 204800 bytes kept, the header is
    // "bytes=204800-".
    EXPECT_EQ(files.requests().last().range, "bytes=" + QByteArray::number(kept) + '-');
}

TEST_F(OtaUpdateFlowTest, ARestartMidDownloadShowsThreeAndContinuesFromThePartialFile) {
    const OTAInfo info = servedOffer(installerBytes(600 * 1024));
    files.script(test::heldReply);
    OtaItemPtr item = startWith(1, info);
    ota->downloadOta(item);
    ASSERT_TRUE(test::eventually([&] { return partSize(info) > 64 * 1024; }));
    // restart() drops the manager and download service while the transfer runs and keeps the
    // partial file on disk.
    restart();
    const qint64 kept = partSize(info);

    ota = started();
    item = ota->getOtaItem(ModuleType::nerinDepth3d);
    // The stored status 2 is restored as 3 at start, as for a paused download.
    EXPECT_EQ(item->status(), 3);
    // Pausing a download of the earlier run does nothing: this run has no task for it.
    test::await(ota->pauseDownload(item));
    EXPECT_TRUE(ota->downloadTasks().isEmpty());
    ota->downloadOta(item);
    ASSERT_TRUE(test::eventually([&] { return item->status() == 4; }));
    // The earlier run's request may still be answered, and its last pieces written, after the
    // restart; this run asks for the rest of what the file then holds, never from the start.
    const QList<test::ServedRequest> requests = files.requests();
    EXPECT_TRUE(std::any_of(
        requests.begin(), requests.end(),
        [kept](const test::ServedRequest &request) {
            const QByteArray prefix = "bytes=";
            if (!request.range.startsWith(prefix) || !request.range.endsWith('-')) {
                return false;
            }
            // For "bytes=204800-" (13 characters), mid(6, 13-6-1) yields "204800".
            const qint64 from =
                request.range.mid(prefix.size(), request.range.size() - prefix.size() - 1).toLongLong();
            // Any request starting at or past the kept size counts, because the earlier run may
            // have written more before this run asked.
            return from >= kept;
        }))
        << "resumed from " << kept;
}

TEST_F(OtaUpdateFlowTest, AMissingFileGivesOneAndDropsTheTask) {
    OTAInfo info = servedOffer(installerBytes(1000));
    // The offer keeps its size and digest but points to a name the server does not hold.
    info.url = files.url(QStringLiteral("gone.exe"));
    const OtaItemPtr item = startWith(1, info);
    ota->downloadOta(item);
    ASSERT_TRUE(
        test::eventually([&] { return !mainLog().filter(QStringLiteral("status：notFound")).isEmpty(); }));
    // After the not-found report the item drops back to 1 and its task is removed.
    EXPECT_EQ(item->status(), 1);
    EXPECT_TRUE(ota->downloadTasks().isEmpty());
}

TEST_F(OtaUpdateFlowTest, AFileNameWithASeparatorIsNeitherCheckedNorDownloaded) {
    OTAInfo info = servedOffer(installerBytes(1000));
    // A name holding a path separator is refused before any request, check or install.
    info.fileName = QStringLiteral("../evil.exe");
    const OtaItemPtr item = startWith(1, info);
    ota->downloadOta(item);
    ASSERT_TRUE(test::eventually([&] { return !mainLog().filter(QStringLiteral("was refused")).isEmpty(); }));
    // Back where it was before the download was asked for.
    EXPECT_EQ(item->status(), 1);
    EXPECT_TRUE(ota->downloadTasks().isEmpty());
    EXPECT_TRUE(files.requests().isEmpty());
    // Checking and installing the refused name both return false.
    EXPECT_FALSE(test::await(ota->checkOtaFile(item)));
    EXPECT_FALSE(test::await(ota->installOneOTA(item)));
}

TEST_F(OtaUpdateFlowTest, APausedDownloadReplacedThenARunningOneWithdrawnLeaveNothingBehind) {
    const auto otaFolder = [this] {
        return QDir(prefix.moduleDir(ModuleType::nerinDepth3d)).entryList(QDir::Files);
    };
    QList<QPair<QString, DownloadTaskStatus>> reports;
    // Every task status the real service emits is recorded, so the test can wait for the cancel of
    // a particular task.
    QObject::connect(downloadService.get(), &DownloadService::statusChanged,
                     [&](const QString &taskId, DownloadTaskStatus status) {
                         reports.append({taskId, status});
                     });
    const OTAInfo first = servedOffer(installerBytes(600 * 1024));
    files.script(test::heldReply);
    const OtaItemPtr item = startWith(1, first);
    ota->downloadOta(item);
    ASSERT_TRUE(test::eventually([&] { return partSize(first) > 64 * 1024; }));
    test::await(ota->pauseDownload(item));
    ASSERT_TRUE(test::eventually([&] { return item->status() == 3; }));

    // The backend offers a newer version instead: the paused download and what it kept go.
    const OTAInfo second = servedOffer(installerBytes(700 * 1024), QStringLiteral("2.5.0.0"));
    // The backend now answers with the newer offer only.
    replyOffers("[" + second.toJson().toJson() + "]");
    // Emptied before each check here, as the test needs the new backend reply to be applied.
    CacheManager::getInstance().clear();
    test::await(ota->checkOta(ModuleType::nerinDepth3d));
    // Applying a different version resets the item to 1, drops the paused task and deletes what it
    // had kept.
    EXPECT_EQ(item->offerVersion(), QStringLiteral("2.5.0.0"));
    EXPECT_EQ(item->status(), 1);
    EXPECT_TRUE(ota->downloadTasks().isEmpty());
    // On failure, the names still in the module folder are printed.
    ASSERT_TRUE(test::eventually([&] { return otaFolder().isEmpty(); }))
        << otaFolder().join(' ').toStdString();

    // The newer one downloads, then the backend withdraws it while it runs.
    files.script(test::heldReply);
    ota->downloadOta(item);
    ASSERT_TRUE(test::eventually([&] { return partSize(second) > 64 * 1024; }));
    // An empty list withdraws the offer that is downloading.
    replyOffers("[]");
    CacheManager::getInstance().clear();
    test::await(ota->checkOta(ModuleType::nerinDepth3d));
    EXPECT_FALSE(item->hasOffer());
    EXPECT_EQ(item->status(), 0);
    // The task id is derived from the module and the offer, so it names the running download of
    // the newer offer.
    const QPair<QString, DownloadTaskStatus> cancelled{ota->taskIdOf(ModuleType::nerinDepth3d, second),
                                                       DownloadTaskStatus::canceled};
    ASSERT_TRUE(test::eventually([&] { return reports.contains(cancelled); }));
    // Cancelled means ended: the transfer writes nothing more and nothing completes.
    EXPECT_EQ(otaFolder(), QStringList());
    EXPECT_EQ(item->status(), 0);
    EXPECT_TRUE(ota->downloadTasks().isEmpty());
}

TEST_F(OtaUpdateFlowTest, VerificationComparesSizeAndDigestOfTheWholeFile) {
    const QByteArray content = installerBytes(3 * 1024 * 1024 + 5);
    struct Case {
        const char *what;
        bool upperCase;
        qint64 sizeDelta;
        QByteArray written;
        bool valid;
    };
    const Case cases[] = {
        {"matching", false, 0, content, true},
        {"upper-case digest", true, 0, content, true},
        {"wrong digest, right size", false, 0, QByteArray(content).replace(content.size() - 1, 1, "#"),
         false},
        {"right digest, wrong size", false, 1, content, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OTAInfo info = servedOffer(content);
        // sizeDelta 1 makes the expected size one byte larger than the written file while the
        // digest still matches.
        info.size += c.sizeDelta;
        if (c.upperCase) {
            // An upper-case digest is still valid, so the digest is compared without regard to
            // case.
            info.md5 = info.md5.toUpper();
        }
        const QString path = prefix.writeOtaFile(ModuleType::nerinDepth3d, info.fileName, c.written);
        // The item starts at status 4 with the offer, as a finished download would.
        auto item = std::make_shared<OtaItem>(ModuleType::nerinDepth3d, QString(), QString(), 1.0, info, 4,
                                              prefix.store.get());
        auto manager = makeOta();
        EXPECT_EQ(test::await(manager->checkOtaFile(item)), c.valid);
        // A file that fails the check is deleted and the status falls to 0, while the offer stays
        // on the item.
        EXPECT_EQ(item->status(), c.valid ? 4 : 0);
        EXPECT_EQ(item->hasOffer(), true);
        EXPECT_EQ(QFile::exists(path), c.valid);
    }
}

// Two modules whose offers name the same file: each download, check and install keeps to its
// module's own file, also when one downloads while the other's install waits to run.
TEST_F(OtaUpdateFlowTest, TwoModulesOfferingTheSameFileNameEachInstallTheirOwn) {
    replyModules("[13, 14]");
    QTemporaryDir records;
    const QString ran = records.filePath(QStringLiteral("ran"));
    const auto sameNamed = [&](ModuleType type) {
        // Each installer is a shell script that appends its module's name to the shared record
        // file, so the order of lines shows which file ran.
        const QByteArray script =
            "#!/bin/sh\necho " + moduleTypeName(type).toUtf8() + " >> '" + ran.toUtf8() + "'\n";
        OTAInfo info = fileOffer(type, QStringLiteral("3.0.0.0"));
        info.fileName = QStringLiteral("setup.exe");
        info.md5 = QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Md5).toHex());
        info.size = script.size();
        // Both offers use the file name setup.exe but are served from different paths, so their
        // contents and digests differ.
        const QString served = moduleTypeName(type) + QStringLiteral("/setup.exe");
        info.url = files.url(served);
        files.serveContent(served, script);
        seed(type, 1, info);
        return info;
    };
    const OTAInfo depthOffer = sameNamed(ModuleType::nerinDepth3d);
    const OTAInfo plusOffer = sameNamed(ModuleType::hv3dApp);
    // The installers here are scripts, which the desktop opener runs.
    const QString opener = records.filePath(QStringLiteral("opener"));
    QFile openerFile(opener);
    ASSERT_TRUE(openerFile.open(QIODevice::WriteOnly));
    openerFile.write("#!/bin/sh\nexec /bin/sh \"$1\"\n");
    openerFile.close();
    // The opener must be executable for STELO_OPENER to run it.
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    test::ScopedEnv env;
    env.set("STELO_OPENER", opener.toUtf8());
    std::function<QCoro::Task<>()> beforeLaunch;
    // The installer's wait hook runs the pending step once (std::exchange clears it, so later
    // waits skip it), then sleeps a thousandth of the asked time: 2 s (2,000,000 µs) becomes 2000
    // µs, cast to 2 ms.
    installer.wait = [&](std::chrono::microseconds duration) -> QCoro::Task<> {
        if (beforeLaunch) {
            const auto step = std::exchange(beforeLaunch, nullptr);
            co_await step();
        }
        co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(duration / 1000));
    };
    ota = started();
    const OtaItemPtr depth = ota->getOtaItem(ModuleType::nerinDepth3d);
    const OtaItemPtr plus = ota->getOtaItem(ModuleType::hv3dApp);
    ASSERT_TRUE(depth && plus);
    ota->downloadOta(depth);
    ASSERT_TRUE(test::eventually([&] { return depth->status() == 4; }, test::kFramesWaitMs));

    // While the first install waits to run, the other module downloads its file of that name.
    beforeLaunch = [&]() -> QCoro::Task<> {
        ota->downloadOta(plus);
        // The other module's download is polled for at most 2000 × 5 ms, about 10 s, before the
        // first install goes on.
        for (int i = 0; i < 2000 && plus->status() != 4; ++i) {
            co_await QCoro::sleepFor(5ms);
        }
    };
    EXPECT_TRUE(test::await(ota->installOneOTA(depth)));
    ASSERT_EQ(plus->status(), 4);
    // The first module's file still checks valid after the second module downloaded its file of
    // the same name.
    EXPECT_TRUE(test::await(ota->checkOtaFile(depth)));
    EXPECT_TRUE(test::await(ota->installOneOTA(plus)));
    const auto lines = [&] {
        QFile file(ran);
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                   : QStringList();
    };
    ASSERT_TRUE(test::eventually([&] { return lines().size() == 2; }));
    // The script of each module ran once, in install order.
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("nerinDepth3d"), QStringLiteral("hv3dApp")}));
    EXPECT_EQ(depth->offerVersion(), depthOffer.version);
    EXPECT_EQ(plus->offerVersion(), plusOffer.version);
}

} // namespace
} // namespace stelo
