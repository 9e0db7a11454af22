/*
 * Tests how OtaItem keeps and restores its state: the JSON stored form and its round trip through
 * the prefix's store, the fallback to a fresh item when a stored value is unreadable, the rules
 * for taking download progress, the overall update type of a list of items, and the saves made on
 * status and offer changes. It also checks module titles and installed versions read from the
 * temporary prefix. Each test builds items over the fixture's store and then checks the store, the
 * `changed` signal and the day's "main" log.
 */
#include "ota/ota_fixture.h"

#include "manager/ota/ota_item.h"
#include "manager/ota/ota_item_info_ext.h"
#include "utils/log/fe_log.h"
#include "utils/sp/sp_keys.h"
#include "utils/windows/windows_api.h"

#include "support/qt_printers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using test::OtaPrefix;

class OtaItemTest : public ::testing::Test {
protected:
    // Awaits the write so that a following fromDb reads the seeded value and not an earlier one.
    void seed(ModuleType type, const QString &json) {
        test::await(prefix.store->setString(OtaItem::storeKey(type), json));
    }

    // gtest builds a new fixture for each test, so each test starts with an empty store and empty
    // logs.
    OtaPrefix prefix;
};

TEST_F(OtaItemTest, StoredFormWritesAFractionAndReadsBackTheSameItem) {
    prefix.installDepth("version64.exe");
    OtaItem item(ModuleType::nerinDepth3d, QStringLiteral("Stereo Forge"), QStringLiteral("2.3.4.5"), 0.0,
                 test::offer(ModuleType::nerinDepth3d, QStringLiteral("2.4.0.0"), true), 3,
                 prefix.store.get());
    const QByteArray json = item.toJson().toJson();
    // Progress is written as a fraction (0.0, not 0), and the keys keep this order, so later
    // checks can compare the bytes exactly.
    EXPECT_TRUE(json.contains(R"("downloadProcess":0.0,"status":3,"querying":false)")) << json.constData();
    EXPECT_TRUE(json.startsWith(R"({"type":"ModuleType.nerinDepth3d","name":"Stereo Forge")"));
    // 13 is the wire form of nerinDepth3d; the offer10 case below uses 10 as another module's
    // number.
    EXPECT_TRUE(json.contains(R"("module_type":13,"version":"2.4.0.0")"));

    seed(ModuleType::nerinDepth3d, QString::fromUtf8(json));
    const OtaItemPtr back = OtaItem::fromDb(ModuleType::nerinDepth3d, prefix.store.get());
    // The item read back serialises to the same bytes, so no field is lost or reordered.
    EXPECT_EQ(back->toJson().toJson(), json);
    EXPECT_EQ(back->status(), 3);
    EXPECT_EQ(back->offerVersion(), QStringLiteral("2.4.0.0"));
    EXPECT_TRUE(back->offerIsForce());
}

TEST_F(OtaItemTest, StoredValuesThatCannotBeReadGiveAFreshItem) {
    prefix.installDepth("version64.exe");
    const QString valid =
        QStringLiteral(R"({"type":"ModuleType.nerinDepth3d","name":"Old name","currentVersion":"1.0.0.0",)"
                       R"("otaInfo":%1,"downloadProcess":0.5,"status":%2,"querying":true})");
    const QString offer10 = QStringLiteral(
        R"({"module_type":10,"version":"2.4.0.0","url":"u","md5":"m","size":1,"is_force":false,"file_name":"f"})");
    struct Case {
        const char *what;
        std::optional<QString> stored;
        bool readable;
    };
    // Only "valid" and the module-10 offer are readable. Each other case changes exactly one field
    // so that it no longer parses or matches the item's type.
    const Case cases[] = {
        {"nothing stored", std::nullopt, false},
        {"valid", valid.arg(QStringLiteral("null")).arg(2), true},
        {"offer of module 10 keeps the item's type", valid.arg(offer10).arg(1), true},
        {"corrupt JSON", QStringLiteral(R"({"type":"ModuleType.nerinDepth3d","name":)"), false},
        {"missing downloadProcess",
         QStringLiteral(R"({"type":"ModuleType.nerinDepth3d","name":"n","currentVersion":"","otaInfo":null,)"
                        R"("status":0})"),
         false},
        {"progress as text",
         valid.arg(QStringLiteral("null")).arg(2).replace(QStringLiteral("0.5"), "\"0.5\""), false},
        {"fractional status", valid.arg(QStringLiteral("null")).arg(QStringLiteral("1.5")), false},
        {"offer that is not an object", valid.arg(QStringLiteral("[]")).arg(1), false},
        {"another module's item",
         valid.arg(QStringLiteral("null")).arg(2).replace(QStringLiteral("nerinDepth3d"), "hv3dApp"), false},
    };
    const QString failed = QStringLiteral("fromDb type:ModuleType.nerinDepth3d failed");
    // Flushes the log first so that lines written by the last fromDb are counted.
    const auto failures = [&] {
        log.flush();
        return prefix.logs.todayLines(QStringLiteral("main")).filter(failed).size();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // With no stored value the store keeps whatever is there; "nothing stored" comes first so
        // the store is still empty.
        if (c.stored) {
            seed(ModuleType::nerinDepth3d, *c.stored);
        }
        const qsizetype failuresBefore = failures();
        const OtaItemPtr item = OtaItem::fromDb(ModuleType::nerinDepth3d, prefix.store.get());
        // Nothing stored is a normal state; a stored value that cannot be read is a fault.
        EXPECT_EQ(failures() - failuresBefore, c.stored && !c.readable ? 1 : 0);
        EXPECT_EQ(item->type(), ModuleType::nerinDepth3d);
        // Querying is never restored, even though every valid stored value sets it to true.
        EXPECT_FALSE(item->querying());
        if (c.readable) {
            EXPECT_EQ(item->name(), QStringLiteral("Old name"));
            EXPECT_EQ(item->currentVersion(), QStringLiteral("1.0.0.0"));
            EXPECT_EQ(item->downloadProcess(), 0.5);
        } else {
            EXPECT_EQ(item->name(), QStringLiteral("Stereo Forge"));
            EXPECT_EQ(item->currentVersion(), QStringLiteral("2.3.4.5"));
            EXPECT_EQ(item->status(), 0);
            EXPECT_EQ(item->downloadProcess(), 0.0);
            EXPECT_FALSE(item->hasOffer());
        }
    }
    const OtaItemPtr withOffer10 = [&] {
        seed(ModuleType::nerinDepth3d, valid.arg(offer10).arg(1));
        return OtaItem::fromDb(ModuleType::nerinDepth3d, prefix.store.get());
    }();
    ASSERT_TRUE(withOffer10->otaInfo());
    // The offer belongs to module 10, so the item drops the offer's module type and keeps its own.
    EXPECT_FALSE(withOffer10->otaInfo()->moduleType);
    // Six cases hold a stored but unreadable value, each logging one failure. Nothing stored, the
    // two readable cases and withOffer10 log none.
    EXPECT_EQ(failures(), 6);
}

TEST_F(OtaItemTest, ProgressIsTakenOnlyOnARealRiseOrAtEitherEnd) {
    struct Case {
        double held;
        double next;
        double expected;
        bool notified;
    };
    // From the cases: a rise of 0.00005 is dropped but 0.0002 is taken. A fall is dropped unless
    // it goes to exactly 0.0, a negative value is dropped, and 1.0 is taken and notified even when
    // already held.
    const Case cases[] = {
        {0.0, 0.00005, 0.0, false}, {0.0, 0.0002, 0.0002, true}, {0.7, 0.5, 0.7, false},
        {0.7, 0.0, 0.0, true},      {0.7, -0.1, 0.7, false},     {0.7, 1.0, 1.0, true},
        {1.0, 1.0, 1.0, true},      {0.5, 0.50005, 0.5, false},
    };
    for (const Case &c : cases) {
        // Built with status 2 and no offer; the constructor itself writes nothing to the store.
        OtaItem item(ModuleType::stelo, QString(), QString(), c.held, std::nullopt, 2, prefix.store.get());
        QSignalSpy changed(&item, &OtaItem::changed);
        item.updateDownloadProcess(c.next);
        EXPECT_EQ(item.downloadProcess(), c.expected) << c.held << " -> " << c.next;
        EXPECT_EQ(changed.size(), c.notified ? 1 : 0) << c.held << " -> " << c.next;
        // Progress alone is never saved.
        EXPECT_TRUE(prefix.store->getString(OtaItem::storeKey(ModuleType::stelo), QString()).isEmpty());
    }
}

TEST_F(OtaItemTest, OverallTypeIsForceOnlyForAPendingForcedOffer) {
    struct Case {
        QList<int> statuses;
        int forcedIndex; // -1: no forced offer
        OtaUpdateType expected;
    };
    // From the cases: a forced offer counts only at statuses 4 or 5, and statuses 0 and 6 add
    // nothing. Statuses 1 or 3 without a counted forced offer give normal, and an empty list gives
    // none.
    const Case cases[] = {
        {{0, 6, 1}, 0, OtaUpdateType::normal}, {{4}, 0, OtaUpdateType::force},
        {{0, 6}, -1, OtaUpdateType::none},     {{0, 6}, 1, OtaUpdateType::none},
        {{2, 5}, 1, OtaUpdateType::force},     {{}, -1, OtaUpdateType::none},
        {{3}, -1, OtaUpdateType::normal},
    };
    for (const Case &c : cases) {
        QList<OtaItemPtr> items;
        for (int i = 0; i < c.statuses.size(); ++i) {
            // No store is passed, so these items are only read, never saved.
            items << std::make_shared<OtaItem>(
                ModuleType::nerinDepth3d, QString(), QString(), 0.0,
                test::offer(ModuleType::nerinDepth3d, QStringLiteral("9.0.0.0"), i == c.forcedIndex),
                c.statuses[i]);
        }
        EXPECT_EQ(otaUpdateTypeOf(items), c.expected) << toText(c.expected).toStdString();
    }
}

TEST_F(OtaItemTest, EveryStatusOrOfferChangeIsSavedWithItsLatestState) {
    prefix.installDepth("version32.exe");
    OtaItemPtr item = OtaItem::fresh(ModuleType::nerinDepth3d, prefix.store.get());
    QSignalSpy changed(item.get(), &OtaItem::changed);
    const QString key = OtaItem::storeKey(ModuleType::nerinDepth3d);
    // The key is the shared preference key built from the type's text form.
    EXPECT_EQ(key, SpKeys::otaItem(QStringLiteral("ModuleType.nerinDepth3d")));

    item->updateOtaInfo(1, test::offer(ModuleType::nerinDepth3d, QStringLiteral("2.0.0.0")));
    // Notifies but does not save by itself; the save made by updateStatus includes the 0.4 it
    // holds, giving three notifications in all.
    item->updateDownloadProcess(0.4);
    item->updateStatus(2);
    EXPECT_EQ(changed.size(), 3);
    const QString stored = prefix.store->getString(key, QString());
    EXPECT_TRUE(stored.contains(QStringLiteral(R"("downloadProcess":0.4,"status":2)")))
        << stored.toStdString();

    item->refreshItem();
    EXPECT_EQ(item->currentVersion(), QStringLiteral("1.0.10.0"));
    EXPECT_FALSE(item->hasOffer());
    // The writes go out in order; the file ends with the last state.
    const QString path = SpUtil::defaultFilePath();
    // The file is written asynchronously, so the test polls. The quotes are escaped because the
    // item's JSON is stored as a string inside the file.
    EXPECT_TRUE(test::eventually([&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) &&
               file.readAll().contains(R"(\"otaInfo\":null,\"downloadProcess\":0.0)");
    }));
    const QStringList lines = prefix.logs.todayLines(QStringLiteral("main"));
    EXPECT_FALSE(lines.filter(QStringLiteral("updateStatus 2, currentProgress 0.4")).isEmpty());
    EXPECT_FALSE(
        lines.filter(QStringLiteral("refreshItem type:ModuleType.nerinDepth3d currentVersion:1.0.10.0"))
            .isEmpty());
    EXPECT_TRUE(test::eventually([&] {
        return !prefix.logs.todayLines(QStringLiteral("main"))
                    .filter(QStringLiteral("save2Sp reason PersistReason.updateStatus save to sp {"))
                    .isEmpty();
    }));
}

TEST_F(OtaItemTest, ModuleFactsAndInstalledVersionsFromThePrefix) {
    prefix.installDepth("version64.exe");
    EXPECT_EQ(WindowsAPI::getModuleVersion(ModuleType::nerinDepth3d), QStringLiteral("2.3.4.5"));
    EXPECT_EQ(WindowsAPI::getModuleVersion(ModuleType::component3d), QStringLiteral("2.3.4.5"));
    EXPECT_EQ(OtaItemInfoExt::currentVersion(ModuleType::nerinDepth3d), QStringLiteral("2.3.4.5"));
    // bios and unknown both report "10", and component3d shares the depth module's version.
    EXPECT_EQ(WindowsAPI::getModuleVersion(ModuleType::bios), QStringLiteral("10"));
    EXPECT_EQ(WindowsAPI::getModuleVersion(ModuleType::unknown), QStringLiteral("10"));

    // Nothing is installed for hv3dApp, so the version is empty, currentVersion is nullopt and the
    // missing file is logged.
    EXPECT_EQ(WindowsAPI::getModuleVersion(ModuleType::hv3dApp), QString());
    EXPECT_EQ(OtaItemInfoExt::currentVersion(ModuleType::hv3dApp), std::nullopt);
    EXPECT_FALSE(
        prefix.logs.todayLines(QStringLiteral("main"))
            .filter(QStringLiteral(
                "_getFileVersion C:\\Program Files (x86)\\StereoForgePlus\\StereoForgePlus.exe not exist ."))
            .isEmpty());

    EXPECT_EQ(OtaItemInfoExt::title(ModuleType::launcher), QString());
    // For launcher, currentVersion gives an empty string, not nullopt.
    EXPECT_EQ(OtaItemInfoExt::currentVersion(ModuleType::launcher), QString());
    EXPECT_EQ(OtaItemInfoExt::title(ModuleType::nerinDepth3d), QStringLiteral("Stereo Forge"));
    EXPECT_EQ(OtaItemInfoExt::title(ModuleType::hv3dApp), QStringLiteral("Stereo Forge Plus"));
    EXPECT_EQ(OtaItemInfoExt::desc(ModuleType::stelo), QStringLiteral("Main Program"));
    EXPECT_EQ(OtaItemInfoExt::desc(ModuleType::bios), QString());
}

} // namespace
} // namespace stelo
