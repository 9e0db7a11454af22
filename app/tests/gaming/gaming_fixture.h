#pragma once

// A started mod repository with real file work, the application's monitor client on a real
// messenger, and a GamingManager on both. The monitor's end of the channels is the test's.

#include "manager/gaming/gaming_manager.h"
#include "mod/mod_files_fixture.h"
#include "playwatch/method_channel_playwatch.h"

#include "support/scoped_playwatch.h"
#include "support/test_messenger.h"

#include <optional>

namespace stelo::test {

class GamingFixture : public ModFilesFixture {
protected:
    void SetUp() override { ModFilesFixture::SetUp(); }

    // The manager on the started repository, with a client on the messenger's application side.
    GamingManager &startedGaming() {
        client.emplace(std::make_unique<MethodChannelPlaywatch>(messenger->app()));
        GamingServices services;
        services.modRepo = repo.get();
        services.launchApp = launchApp;
        services.reportEvent = [this](QString name, ReportParams params) {
            gameReports.append({name, params});
        };
        gaming = GamingManager::create(services);
        EXPECT_TRUE(await(gaming->init()));
        return *gaming;
    }

    // Where the mod of a game of game() goes.
    QString modFolder(const QString &name) const { return install(name) + QStringLiteral("/bin"); }
    QByteArray dxgi(const QString &name) const {
        return fileBytes(modFolder(name) + QStringLiteral("/dxgi.dll"));
    }

    // Shut down after everything below that talks through it has gone.
    TestMessenger messenger;
    std::function<QCoro::Task<bool>(QString)> launchApp;
    std::unique_ptr<GamingManager> gaming;
    QList<RecordedReport> gameReports;
    // Declared after the messenger: the process-wide client is back before the messenger goes.
    std::optional<ScopedPlaywatch> client;
};

} // namespace stelo::test
