#include "logbridge_fixture.h"

#include "engine/method_channel.h"

#include <gtest/gtest.h>

#include <chrono>

namespace logbridge::test {
namespace {

using stelo::engine::EncodableMap;
using stelo::engine::EncodableValue;
using stelo::engine::MethodResponse;

TEST(LogbridgeChannel, AcknowledgesInitAndSetUidAndNothingElse) {
    TempPrefix prefix;
    RegisteredPlugin plugin;
    ASSERT_EQ(plugin.load.result, stelo::engine::PluginLoadResult::Loaded) << plugin.load.detail;
    const stelo::engine::MethodChannel channel(plugin.messenger->app(), "com.orvex.ferrule.qt/logbridge");
    const std::vector<std::pair<const char *, MethodResponse::Kind>> cases = {
        {"method_init", MethodResponse::Kind::Success},
        {"method_set_uid", MethodResponse::Kind::Success},
        {"method_sync_config", MethodResponse::Kind::NotImplemented},
        {"method_upload_logs", MethodResponse::Kind::NotImplemented},
        {"method_get_peroid_log_files", MethodResponse::Kind::NotImplemented},
        {"Method_init", MethodResponse::Kind::NotImplemented},
        {"", MethodResponse::Kind::NotImplemented},
    };
    for (const auto &[method, kind] : cases) {
        SCOPED_TRACE(method);
        std::optional<MethodResponse> response;
        channel.invokeMethod(method, EncodableMap{{"uid", "u-1"}},
                             [&](const MethodResponse &r) { response = r; });
        ASSERT_TRUE(plugin.runner->runUntil([&] { return response.has_value(); }, std::chrono::seconds(10)));
        EXPECT_EQ(response->kind, kind);
        EXPECT_EQ(response->value, EncodableValue());
    }
}

TEST(LogbridgeChannel, OnlyTheThreeExportsAreVisible) {
    void *library = pluginLibrary();
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char *name : {"LogbridgePluginCApiRegisterWithRegistrar", "QuillWrite", "easylogging_write"}) {
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    }
    // easylogging++'s storage and the engine compiled into the plugin stay private.
    for (const char *name : {"_ZN2el4base9elStorageE", "_ZN2el7Loggers7addFlagENS_11LoggingFlagE",
                             "_ZN5stelo6engine22PluginRegistrarManager11getInstanceEv"}) {
        EXPECT_EQ(dlsym(library, name), nullptr) << name;
    }
}

} // namespace
} // namespace logbridge::test
