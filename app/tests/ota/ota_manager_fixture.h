#pragma once

// The update manager against a scripted backend on loopback, over a temporary prefix with the
// depth module installed at version 2.3.4.5.

#include "ota/ota_fixture.h"

#include "business/client_stack.h"
#include "business/fake_backend.h"
#include "dimension/dimension.h"
#include "manager/business/cache/cache_manager.h"
#include "manager/ota/stelo_ota.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace stelo::test {

inline const QString kModulesPath = QStringLiteral("/api/3dq/pocket3d/QuerySupportOtaModule");
inline const QString kOffersPath = QStringLiteral("/api/3dq/pocket3d/QueryOTA");

class ReadyManager : public BaseAsyncMgr {
protected:
    QCoro::Task<> initInternal() override { co_return; }
};

inline QByteArray offerJson(int wire, const QString &version, bool force = false) {
    return offer(*moduleTypeFromWire(wire), version, force).toJson().toJson();
}

inline QByteArray envelope(const QByteArray &body) {
    return R"({"head":{},"body":)" + body + "}";
}

class SteloOtaTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
        CacheManager::getInstance().clear();
        ASSERT_TRUE(backend.listening());
        await(business.init());
        replyModules("[13]");
        replyOffers("[]");
        prefix.installDepth("version64.exe");
    }

    void TearDown() override {
        // A manager's install poll may still wait when the test ends, in a hook that refers to the
        // test's own variables: from now on its waits end at once, without the test's hook, and the
        // poll runs out before the next test. Left waiting, it would end with the process and its
        // frames never freed.
        installerWaits->testEnded = true;
        EXPECT_TRUE(eventually([this] { return installerWaits->underWay == 0; }));
        CacheManager::getInstance().clear();
        Dimension::getInstance().initDimension();
    }

    void replyModules(const QByteArray &list) {
        backend.replyJson(kModulesPath, envelope(R"({"ret":0,"module_list":)" + list + "}"));
    }
    void replyOffers(const QByteArray &offers) {
        backend.replyJson(kOffersPath, envelope(R"({"ret":0,"ota_infos":)" + offers + "}"));
    }
    void failOffers() {
        backend.reply(kOffersPath, CannedReply{"busy", "text/plain",
                                               QHttpServerResponse::StatusCode::InternalServerError});
    }

    qsizetype requestsTo(const QString &path) const {
        qsizetype count = 0;
        for (const auto &request : backend.requests()) {
            count += request.path == path ? 1 : 0;
        }
        return count;
    }

    void seed(ModuleType type, int status, std::optional<OTAInfo> info) {
        OtaItem item(type, QStringLiteral("stored"), QStringLiteral("1.0.0.0"), 0.25, std::move(info),
                     status);
        await(prefix.store->setString(OtaItem::storeKey(type), item.toJson().toText()));
    }

    static QByteArray installerOf(const QString &version) { return "installer " + version.toUtf8(); }

    // An offer with the size and MD5 of its installer.
    static OTAInfo fileOffer(ModuleType type, const QString &version, bool force = false) {
        return offerOfContent(type, version, installerOf(version), force);
    }

    // Puts the offer's file into its module's folder, matching the offer or damaged.
    void writeFile(const OTAInfo &info, bool matching) const {
        prefix.writeOtaFile(*info.moduleType, info.fileName,
                            matching ? installerOf(info.version) : QByteArray("damaged"));
    }

    OTAInfo offerWithFile(ModuleType type, const QString &version, bool matching, bool force = false) {
        const OTAInfo info = fileOffer(type, version, force);
        writeFile(info, matching);
        return info;
    }

    bool otaFileExists(const OTAInfo &info) const {
        return QFile::exists(prefix.otaFile(*info.moduleType, info.fileName));
    }

    std::unique_ptr<SteloOta> makeOta() {
        OtaServices services;
        services.store = prefix.store.get();
        services.business = &business;
        services.businessApi = [this]() -> BusinessApi & {
            return client.api;
        };
        services.bindInfo = [] {
            return QuerySupportOtaModuleReq{};
        };
        services.downloads = service ? service : &downloads;
        services.installer = installer;
        services.installer.wait = [wait = installer.wait,
                                   waits = installerWaits](std::chrono::microseconds step) {
            return countedWait(wait, waits, step);
        };
        services.fileCheck = [this](ModuleType owner, OTAInfo info) {
            return heldCheck(owner, std::move(info));
        };
        services.installerCopy = [this](ModuleType owner, OTAInfo info, bool sweepStale) {
            return heldCopy(owner, std::move(info), sweepStale);
        };
        return std::make_unique<SteloOta>(services);
    }

    std::unique_ptr<SteloOta> started() {
        auto ota = makeOta();
        EXPECT_TRUE(await(ota->init()));
        return ota;
    }

    // The real check of the file, or the real copy an install runs; then, once, the test's step
    // runs before the result is given.
    QCoro::Task<bool> heldCheck(ModuleType owner, OTAInfo info) {
        const bool valid = co_await checkOtaFileInBackground(owner, std::move(info));
        co_await stepDuringCheck();
        co_return valid;
    }
    QCoro::Task<InstallerCopy> heldCopy(ModuleType owner, OTAInfo info, bool sweepStale) {
        InstallerCopy copy =
            co_await copyInstallerInBackground(owner, std::move(info), sweepStale, copyWriter);
        co_await stepDuringCheck();
        co_return copy;
    }
    QCoro::Task<> stepDuringCheck() {
        if (duringCheck) {
            const auto step = std::exchange(duringCheck, nullptr);
            co_await step();
        }
    }

    // The installer waits that have begun and not ended, kept beyond the manager's life.
    struct InstallerWaits {
        int underWay = 0;
        bool testEnded = false;
    };
    static QCoro::Task<> countedWait(std::function<QCoro::Task<>(std::chrono::microseconds)> wait,
                                     std::shared_ptr<InstallerWaits> waits, std::chrono::microseconds step) {
        if (waits->testEnded) {
            co_return;
        }
        ++waits->underWay;
        co_await wait(step);
        --waits->underWay;
    }

    QStringList mainLog() const { return prefix.logs.todayLines(QStringLiteral("main")); }

    OtaPrefix prefix;
    FakeBackend backend;
    ClientStack client{backend.origin() + QStringLiteral("/api")};
    ReadyManager business;
    RecordingDownloads downloads;
    // The download service and the installer hooks the manager gets; the recording fake and
    // the application's hooks unless a test sets others.
    DownloadService *service = nullptr;
    InstallerHooks installer = InstallerHooks::application();
    std::shared_ptr<InstallerWaits> installerWaits = std::make_shared<InstallerWaits>();
    // Runs while the next file check holds its result.
    std::function<QCoro::Task<>()> duringCheck;
    // What writes the installer copies.
    InstallerCopyWriter copyWriter = writeToCopy;
};

} // namespace stelo::test
