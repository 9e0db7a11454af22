/*
 * Checks that HostRunner, given a plugin folder that holds only a link to the logging plugin,
 * reports a load result for each of three plugins in a fixed order, registers the one present so
 * that its channel answers, and shuts the messenger down once it is destroyed.
 */
#include "engine_bridge/host_runner.h"
#include "engine_bridge/method_channel.h"
#include "engine_bridge/qt_task_runner.h"

#include "support/await.h"
#include "support/temp_prefix.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(HostRunner, RegistersThePluginsBesideItAndGoesOnWithoutTheMissingOne) {
    test::TempPrefix prefix;
    QTemporaryDir pluginFolder;
    // Only the logging plugin lies in this folder.
    ASSERT_TRUE(QFile::link(QStringLiteral(STELO_BINARY_DIR "/bin/logbridge_plugin.so"),
                            pluginFolder.filePath(QStringLiteral("logbridge_plugin.so"))));
    auto messenger = engine::Messenger::create(std::make_shared<QtTaskRunner>());
    {
        // Scoped so that the runner is destroyed before the shutdown check below.
        const HostRunner runner(pluginFolder.path(), messenger);
        ASSERT_EQ(runner.loads().size(), 3u);
        EXPECT_EQ(runner.loads()[0].first, QStringLiteral("logbridge_plugin"));
        EXPECT_EQ(runner.loads()[0].second.result, engine::PluginLoadResult::Loaded)
            << runner.loads()[0].second.detail;
        EXPECT_EQ(runner.loads()[1].first, QStringLiteral("playwatch_plugin"));
        EXPECT_EQ(runner.loads()[1].second.result, engine::PluginLoadResult::LibraryMissing);
        EXPECT_EQ(runner.loads()[2].first, QStringLiteral("video_output_plugin"));
        EXPECT_EQ(runner.loads()[2].second.result, engine::PluginLoadResult::LibraryMissing);

        // Native logging is set up at registration, in the prefix's Documents folder.
        EXPECT_TRUE(QFileInfo::exists(prefix.documents() + QStringLiteral("/Torrin/log/logs/torrin.log")));
        const MethodChannel logbridge(QStringLiteral("com.orvex.ferrule.qt/logbridge"), messenger->app());
        // The plugin that loaded is registered on the messenger and answers on its channel.
        EXPECT_TRUE(test::await(logbridge.invokeMethod(QStringLiteral("method_init"))).isSuccess());
    }
    EXPECT_TRUE(messenger->isShutDown()) << "the messenger stops once the plugins are gone";
}

} // namespace
} // namespace stelo
