/*
 * Unit tests of the manager with a fake download service and a stubbed backend. A parameterised
 * table drives updateOtaInfo through each pairing of stored item and backend answer and checks the
 * status, offer, kept file and progress that result. The other tests start the manager from stored
 * items and check what the start restores, which modules it asks about, how it drops a duplicate
 * query, how it downloads a forced offer, and how bad backend answers leave the start complete
 * while the download and item listeners still run.
 */
#include "ota/ota_manager_fixture.h"

#include "support/qt_printers.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using test::kModulesPath;
using test::kOffersPath;
using test::offerJson;
using test::SteloOtaTest;

// Installed 2.3.4.5; the stored item and the backend's answer, and what the item holds after.
struct AnswerCase {
    // The row's name, printed by PrintTo as its label.
    const char *what;
    int status;
    // The stored offer's version, or nullopt for an item with no offer; the file written with it
    // matches.
    std::optional<QString> stored;
    std::optional<QString> answer;
    int expectedStatus;
    std::optional<QString> expectedOffer;
    // Whether the stored offer's file is expected to be gone afterwards.
    bool fileDeleted;
};

// gtest prints a row of the table by its name alone.
void PrintTo(const AnswerCase &c, std::ostream *out) {
    *out << c.what;
}

class ApplyingAnAnswer : public SteloOtaTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ApplyingAnAnswer, MovesTheItemAsTheTableSays) {
    const AnswerCase &c = GetParam();
    auto ota = makeOta();
    std::optional<OTAInfo> stored;
    if (c.stored) {
        stored = offerWithFile(ModuleType::nerinDepth3d, *c.stored, true);
    }
    auto item =
        std::make_shared<OtaItem>(ModuleType::nerinDepth3d, QStringLiteral("Stereo Forge"),
                                  QStringLiteral("2.3.4.5"), 0.5, stored, c.status, prefix.store.get());
    std::optional<OTAInfo> answer;
    if (c.answer) {
        answer = test::offer(ModuleType::nerinDepth3d, *c.answer);
    }
    ota->updateOtaInfo(item, answer);
    EXPECT_EQ(item->status(), c.expectedStatus);
    EXPECT_EQ(item->hasOffer() ? std::optional<QString>(item->offerVersion()) : std::nullopt,
              c.expectedOffer);
    if (stored) {
        EXPECT_EQ(!otaFileExists(*stored), c.fileDeleted);
    }
    // Progress survives only when both status and offer stay as they were; "same version at 0"
    // moves 0 to 1, so its progress drops to 0.0.
    const bool unchanged = c.expectedStatus == c.status && c.expectedOffer == c.stored;
    EXPECT_EQ(item->downloadProcess(), unchanged ? 0.5 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    SteloOta, ApplyingAnAnswer,
    ::testing::Values(AnswerCase{"no offer", 1, QStringLiteral("2.4.0.0"), std::nullopt, 0, std::nullopt,
                                 true},
                      AnswerCase{"first newer offer", 0, std::nullopt, QStringLiteral("2.4.0.0"), 1,
                                 QStringLiteral("2.4.0.0"), false},
                      AnswerCase{"another newer version", 2, QStringLiteral("2.4.0.0"),
                                 QStringLiteral("2.5.0.0"), 1, QStringLiteral("2.5.0.0"), true},
                      AnswerCase{"same version while downloading", 2, QStringLiteral("2.4.0.0"),
                                 QStringLiteral("2.4.0.0"), 2, QStringLiteral("2.4.0.0"), false},
                      AnswerCase{"same version when downloaded", 4, QStringLiteral("2.4.0.0"),
                                 QStringLiteral("2.4.0.0"), 4, QStringLiteral("2.4.0.0"), false},
                      AnswerCase{"same version at 6", 6, QStringLiteral("2.4.0.0"), QStringLiteral("2.4.0.0"),
                                 6, QStringLiteral("2.4.0.0"), false},
                      AnswerCase{"same version at 0", 0, QStringLiteral("2.4.0.0"), QStringLiteral("2.4.0.0"),
                                 1, QStringLiteral("2.4.0.0"), false},
                      AnswerCase{"offer equal to installed", 1, QStringLiteral("2.4.0.0"),
                                 QStringLiteral("2.3.4.5"), 0, QStringLiteral("2.3.4.5"), true},
                      AnswerCase{"older offer", 3, QStringLiteral("2.4.0.0"), QStringLiteral("1.0.0.0"), 0,
                                 QStringLiteral("1.0.0.0"), true}));

TEST_F(SteloOtaTest, StartRestoresEveryStoredItemByItsStatus) {
    failOffers();
    const OTAInfo newer = fileOffer(ModuleType::nerinDepth3d, QStringLiteral("2.4.0.0"));
    const OTAInfo installed = fileOffer(ModuleType::nerinDepth3d, QStringLiteral("2.3.4.5"));
    struct Case {
        const char *what;
        int status;
        std::optional<OTAInfo> offer;
        bool fileMatches;
        int expected;
        bool fileKept;
    };
    const Case cases[] = {
        {"download cut off", 2, newer, true, 3, true},
        {"installing with a valid file", 5, newer, true, 4, true},
        {"downloaded with a damaged file", 4, newer, false, 0, false},
        {"offer already installed", 1, installed, true, 0, false},
        {"downloaded without an offer", 4, std::nullopt, true, 0, false},
        {"paused", 3, newer, true, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.offer) {
            // The file is written with matching or damaged content, so the start's check has
            // something to pass or fail.
            writeFile(*c.offer, c.fileMatches);
        }
        // Each case seeds the store again and starts a fresh manager, so the cases do not share
        // state.
        seed(ModuleType::nerinDepth3d, c.status, c.offer);
        auto ota = started();
        ASSERT_EQ(ota->items().size(), 1);
        const OtaItemPtr item = ota->items().first();
        EXPECT_EQ(item->status(), c.expected);
        EXPECT_EQ(item->currentVersion(), QStringLiteral("2.3.4.5"));
        // An item left at 0 holds no offer; any other status keeps its offer.
        EXPECT_EQ(item->hasOffer(), c.expected != 0);
        if (c.offer) {
            EXPECT_EQ(otaFileExists(*c.offer), c.fileKept);
        }
        // What the start decided is stored again.
        EXPECT_EQ(OtaItem::fromDb(ModuleType::nerinDepth3d, prefix.store.get())->status(), c.expected);
    }
}

TEST_F(SteloOtaTest, WithoutOtherModulesOnlyTheOwnModuleIsCheckedAndNoListIsAsked) {
    Dimension::getInstance().initDimensionFrom({"cn", "quorra", "steloLite", "production", "official"});
    // The backend answers with one offer; the test checks that it is asked once and the module
    // list never.
    replyOffers("[" + offerJson(12, QStringLiteral("9.0.0.0")) + "]");
    auto ota = started();
    EXPECT_EQ(requestsTo(kModulesPath), 0);
    EXPECT_EQ(requestsTo(kOffersPath), 1);
    EXPECT_EQ(ota->moduleTypes(), QList<ModuleType>{ModuleType::steloLite});
    ASSERT_EQ(ota->items().size(), 1);
    EXPECT_EQ(ota->items().first()->status(), 1);
    EXPECT_EQ(ota->otaType(), OtaUpdateType::normal);
    EXPECT_EQ(ota->getOtaItem(ModuleType::nerinDepth3d), nullptr);
}

TEST_F(SteloOtaTest, ASecondQueryOfAnItemWhileOneRunsIsDropped) {
    replyOffers("[" + offerJson(13, QStringLiteral("2.4.0.0")) + "]");
    auto ota = started();
    // Requests made during the start are counted first, so only the two checks below are measured.
    const qsizetype before = requestsTo(kOffersPath);
    auto first = ota->checkOta(ModuleType::nerinDepth3d);
    auto second = ota->checkOta(ModuleType::nerinDepth3d);
    // The second check is awaited first, and it returns without a request because the first check
    // is still running.
    test::await(std::move(second));
    test::await(std::move(first));
    EXPECT_EQ(requestsTo(kOffersPath), before + 1);
    EXPECT_FALSE(
        mainLog()
            .filter(QStringLiteral("_checkOTAInternal type Stereo Forge, cancel the duplicate query"))
            .isEmpty());
    // Once both checks end, the item is no longer marked as querying.
    EXPECT_FALSE(ota->items().first()->querying());
    EXPECT_EQ(ota->items().first()->currentVersion(), QStringLiteral("2.3.4.5"));
}

TEST_F(SteloOtaTest, AForcedOfferDownloadsByItselfUnlessTheFileIsAlreadyThere) {
    replyModules("[13, 14]");
    const OTAInfo depth = test::offer(ModuleType::nerinDepth3d, QStringLiteral("2.4.0.0"), true);
    // This offer is written together with its file, so the item seeded at 4 needs no download.
    const OTAInfo plus = offerWithFile(ModuleType::hv3dApp, QStringLiteral("3.0.0.0"), true, true);
    seed(ModuleType::nerinDepth3d, 1, depth);
    seed(ModuleType::hv3dApp, 4, plus);
    replyOffers("[" + depth.toJson().toJson() + "," + plus.toJson().toJson() + "]");
    // Both items are asked about in one pass, each answer names both modules.
    auto ota = started();
    ASSERT_TRUE(test::eventually([&] { return downloads.calls.size() == 2; }));
    // The fake service sees a resume attempt and then an enqueue, both for the task of the module
    // and offer version.
    EXPECT_EQ(downloads.calls, (QStringList{QStringLiteral("resume ModuleType.nerinDepth3d_2.4.0.0"),
                                            QStringLiteral("enqueue ModuleType.nerinDepth3d_2.4.0.0")}));
    const DownloadTask &task = downloads.tasks.first();
    EXPECT_EQ(task.url, depth.url);
    EXPECT_EQ(task.filename, depth.fileName);
    EXPECT_EQ(task.directory, prefix.moduleDir(ModuleType::nerinDepth3d));
    // The queued task asks for 3 retries.
    EXPECT_EQ(task.retries, 3);
    EXPECT_EQ(ota->getOtaItem(ModuleType::nerinDepth3d)->status(), 2);
    EXPECT_EQ(ota->getOtaItem(ModuleType::hv3dApp)->status(), 4);
    EXPECT_FALSE(
        mainLog()
            .filter(QStringLiteral("_autoDownloadOrForceUpdate ModuleType.hv3dApp already downloaded"))
            .isEmpty());
    EXPECT_EQ(ota->otaType(), OtaUpdateType::force);
    // The running task is kept under the same id that the fake service received.
    EXPECT_TRUE(ota->downloadTasks().contains(QStringLiteral("ModuleType.nerinDepth3d_2.4.0.0")));
}

TEST_F(SteloOtaTest, BadAnswersLeaveTheStartComplete) {
    // A module list without data falls back to the manager's own module, and the start logs the
    // failure.
    backend.replyJson(kModulesPath, test::envelope(R"({"ret":0})"));
    replyOffers("[" + offerJson(14, QStringLiteral("3.0.0.0")) + "]");
    const OTAInfo own = test::offer(ModuleType::stelo, QStringLiteral("9.0.0.0"));
    seed(ModuleType::stelo, 2, own);
    auto ota = started();
    EXPECT_TRUE(ota->dataReady());
    EXPECT_EQ(ota->moduleTypes(), QList<ModuleType>{ModuleType::stelo});
    const OtaItemPtr item = ota->getOtaItem(ModuleType::stelo);
    ASSERT_NE(item, nullptr);
    // Restored, and left alone by an answer about another module.
    EXPECT_EQ(item->status(), 3);
    EXPECT_EQ(item->offerVersion(), QStringLiteral("9.0.0.0"));
    EXPECT_FALSE(mainLog().filter(QStringLiteral("loadOtaItems fail, ")).isEmpty());
    EXPECT_EQ(ota->otaType(), OtaUpdateType::normal);

    // The download listener runs: a continued download follows the service's reports.
    ota->downloadOta(item);
    ASSERT_TRUE(test::eventually([&] { return downloads.calls.size() == 2; }));
    // The fake service's signals are emitted by hand, with the task id built from module and
    // version.
    emit downloads.statusChanged(QStringLiteral("ModuleType.stelo_9.0.0.0"), DownloadTaskStatus::running);
    EXPECT_EQ(item->status(), 2);
    emit downloads.progressChanged(QStringLiteral("ModuleType.stelo_9.0.0.0"), 0.5);
    EXPECT_EQ(item->downloadProcess(), 0.5);
    emit downloads.statusChanged(QStringLiteral("ModuleType.stelo_9.0.0.0"), DownloadTaskStatus::failed);
    // A failed download drops the item back to 1 and its task is removed.
    EXPECT_EQ(item->status(), 1);
    EXPECT_TRUE(ota->downloadTasks().isEmpty());
    EXPECT_FALSE(
        mainLog().filter(QStringLiteral("TaskStatusUpdate ModuleType.stelo status：running")).isEmpty());

    // The item listener runs: the overall type follows the item.
    QSignalSpy typeChanged(ota.get(), &SteloOta::otaTypeChanged);
    item->updateStatus(0);
    EXPECT_EQ(ota->otaType(), OtaUpdateType::none);
    EXPECT_EQ(typeChanged.size(), 1);
}

} // namespace
} // namespace stelo
