/*
 * Checks the demo mod archive and configuration routes over real HTTP against a backend listening
 * on a free port. The downloaded archive must list as readable and safe with the expected entries,
 * a configuration file must contain its [3D] section, and absent, escaping or hidden names must
 * give 404.
 */
#include "dev_backend.h"
#include "manager/mod/mod_extractor.h"
#include "support/http_get.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelo {
namespace {

class DemoModFilesTest : public ::testing::Test {
protected:
    // Port 0 takes any free port, so the test needs no fixed one; a 0 back means listening failed.
    void SetUp() override { ASSERT_NE(backend.listen(0), 0); }

    std::pair<int, QByteArray> get(const QString &path) {
        const test::HttpReply reply = test::httpGet(network, backend.origin() + path);
        return {reply.status, reply.body};
    }

    QString log;
    QTextStream logStream{&log};
    devbackend::DevBackend backend{logStream};
    QNetworkAccessManager network;
};

TEST_F(DemoModFilesTest, ServesModArchivesAndConfigurationFiles) {
    const auto [status, bytes] = get(QStringLiteral("/mods/glacier_run.zip"));
    ASSERT_EQ(status, 200);
    QTemporaryDir dir;
    QFile archive(dir.filePath(QStringLiteral("mod")));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(bytes);
    archive.close();
    const ModArchiveListing listing = listModArchive(archive.fileName());
    ASSERT_TRUE(listing.readable && listing.safe) << listing.error.toStdString();
    QStringList names;
    for (const ModArchiveEntry &entry : listing.entries) {
        names << entry.name;
    }
    for (const char *name : {"dxgi.dll", "reshade-shaders", "reshade-shaders/Shaders/Depth3D.fx", "addon",
                             "addon/stereo3d.addon"}) {
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    }

    const auto [configStatus, config] = get(QStringLiteral("/configs/night_tram.ini"));
    EXPECT_EQ(configStatus, 200);
    EXPECT_TRUE(config.contains("[3D]"));

    // The encoded parent-folder step and the leading dot must be refused like the absent names,
    // not read from elsewhere.
    for (const char *path :
         {"/mods/absent.zip", "/mods/..%2Fdemo_mods", "/configs/absent.ini", "/configs/.hidden"}) {
        EXPECT_EQ(get(QString::fromUtf8(path)).first, 404) << path;
    }
}

} // namespace
} // namespace stelo
