#pragma once

// The started mod repository with its real file work: mod archives and configuration files come
// from a loopback file server, games are installed in the temporary prefix's drive C:, and the
// usage reports are recorded.

#include "mod/loopback_server.h"
#include "mod/mod_repo_fixture.h"
#include "mod/zip_fixture.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace stelo::test {

struct RecordedReport {
    QString name;
    ReportParams params;

    QString value(const QString &key) const {
        for (const auto &[name, value] : params) {
            if (name == key) {
                return value.isNull() ? QStringLiteral("null") : value.toString();
            }
        }
        return QStringLiteral("<absent>");
    }
};

class ModFilesFixture : public ModRepoFixture {
protected:
    void SetUp() override {
        realRemoval = true;
        ModRepoFixture::SetUp();
        const QString path = prefix.root() + QStringLiteral("/served.zip");
        ASSERT_TRUE(writeZip(path, typicalModEntries()));
        files.serve(QStringLiteral("mod.zip"), fileBytes(path));
        files.serve(QStringLiteral("Engine.ini"), "[3D]\nDepth=40\n");
    }

    ModRepoServices services() {
        ModRepoServices services = ModRepoFixture::services();
        services.reconfigurePause = std::chrono::milliseconds(1);
        services.reportEvent = [this](QString name, ReportParams params) {
            reports.append({name, params});
        };
        return services;
    }
    Windows3DModRepo &startedWithFiles() {
        repo = std::make_unique<Windows3DModRepo>(services());
        EXPECT_TRUE(await(repo->init()));
        return *repo;
    }

    // A list game whose mod and configuration file come from the loopback file server; its
    // mod goes into <name>/bin of the install folder.
    QByteArray game(int id, const QString &name, const QString &steamId,
                    const QString &modFile = QStringLiteral("mod.zip")) {
        return QStringLiteral(R"({"id":%1,"name":"%2","platforms":[1],"game_type":1,"game_source":1,)"
                              R"("use_config_file":true,"steam_config":{"steam_id":"%3",)"
                              R"("mod_relative_path":"%2/bin","config_path_type":4,)"
                              R"("config_relative_path":"%2/Engine.ini"},)"
                              R"("mod_file":{"version":3,"md5":"","url":"%4"},)"
                              R"("config_file":{"version":2,"md5":"","url":"%5"}})")
            .arg(id)
            .arg(name, steamId, files.url(modFile), files.url(QStringLiteral("Engine.ini")))
            .toUtf8();
    }
    // The same for an Epic Games game, without configuration file.
    QByteArray epicGame(int id, const QString &name, const QString &epicId) {
        return QStringLiteral(
                   R"({"id":%1,"name":"%2","platforms":[3],"game_type":1,"game_source":1,)"
                   R"("epic_config":{"epic_id":"%3","epic_slug_id":"%2","mod_relative_path":"%2/bin"},)"
                   R"("mod_file":{"version":3,"md5":"","url":"%4"}})")
            .arg(id)
            .arg(name, epicId, files.url(QStringLiteral("mod.zip")))
            .toUtf8();
    }
    QString install(const QString &name) const { return prefix.driveC() + QStringLiteral("/Games/") + name; }
    // A selected library game (platformType 3 Steam, 4 Epic Games) installed in install(name),
    // with the scanner's executable name when one is given.
    void installGame(const QString &appId, const QString &name, qint64 platformType = 3,
                     const QString &exeBaseName = QString()) {
        auto app = std::make_shared<LocalApp>(appId, name, QString());
        app->platformType = platformType;
        if (!exeBaseName.isEmpty()) {
            app->exeBaseName = exeBaseName;
        }
        app->select = true;
        app->installPath = install(name);
        app->use3D = true;
        QDir().mkpath(install(name) + QStringLiteral("/bin"));
        await(database.database().localApps().put(app));
        await(localApps.loadFromDB());
    }

    LoopbackServer files;
    QList<RecordedReport> reports;
};

} // namespace stelo::test
