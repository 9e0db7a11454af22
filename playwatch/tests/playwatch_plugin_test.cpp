// The built plugin library, loaded through the plugin interface and spoken to over its two
// channels with the real codec, as the application does.

#include "scratch_dir.h"

#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine/plugin_host.h"
#include "engine/task_runner.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <regex>
#include <thread>

namespace playwatch::test {
namespace {

using namespace stelo::engine;
using stelo::win32::test::ScratchDir;

constexpr const char *kPlugin = STELO_PLAYWATCH_PLUGIN;
constexpr const char *kRegistrar = "PlaywatchPluginCApiRegisterWithRegistrar";
constexpr const char *kAddGameError = "AddGame Invalid arguments";

class PlaywatchPluginTest : public testing::Test {
protected:
    PlaywatchPluginTest() {
        // A machine whose only process is the Vortia launcher.
        dir.write("sysroot/proc/200/cmdline", std::string("C:\\Vortia\\Vortia.exe\0", 21));
        const PluginLoad load = host->loadPlugin(kPlugin, kRegistrar);
        EXPECT_EQ(load.result, PluginLoadResult::Loaded) << load.detail;
    }
    ~PlaywatchPluginTest() override { host.reset(); }

    MethodResponse call(const std::string &method, const EncodableValue &arguments = {}) {
        std::optional<MethodResponse> response;
        channel.invokeMethod(method, arguments, [&](const MethodResponse &r) { response = r; });
        EXPECT_TRUE(runUntil([&] { return response.has_value(); })) << method;
        return response.value_or(MethodResponse::error("no answer"));
    }

    // Asks getAllStatus until the game is in the state (the monitor ticks once a second).
    bool pollStatus(const std::string &gameId, int32_t state) {
        for (int attempt = 0; attempt < 600; ++attempt) {
            if (stateOf(call("getAllStatus").value, gameId) == state) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool runUntil(const std::function<bool()> &done) {
        return runner->runUntil(done, std::chrono::seconds(10));
    }

    int32_t stateOf(const EncodableValue &statusMap, const std::string &gameId) {
        const EncodableValue *entry = statusMap.find(EncodableValue(gameId));
        return entry ? *entry->find(EncodableValue("state"))->getIf<int32_t>() : -1;
    }

    ScratchDir dir;
    std::shared_ptr<LoopTaskRunner> runner = std::make_shared<LoopTaskRunner>();
    std::shared_ptr<Messenger> messenger = Messenger::create(runner);
    std::unique_ptr<PluginHost> host = std::make_unique<PluginHost>(messenger);
    MethodChannel channel{messenger->app(), "playwatch"};
};

EncodableValue game(const EncodableValue &platform, const char *gameId,
                    const EncodableValue &exeName = "Game.exe") {
    return EncodableMap{{"platform", platform}, {"gameId", gameId}, {"exeName", exeName}};
}

TEST(PlaywatchPluginLibrary, ExportsOnlyItsRegistrar) {
    void *library = dlopen(kPlugin, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, kRegistrar), nullptr);
    EXPECT_EQ(
        dlsym(library,
              "_ZN9playwatch15PlaywatchPlugin21RegisterWithRegistrarEPN5stelo6engine15PluginRegistrarE"),
        nullptr);
    dlclose(library);
}

TEST_F(PlaywatchPluginTest, AnswersEveryMethodAsTheProtocolSays) {
    using Kind = MethodResponse::Kind;
    struct Case {
        const char *method;
        EncodableValue arguments;
        Kind kind;
        std::string errorCode;
    };
    const Case cases[] = {
        {"getAllStatus", {}, Kind::Success, ""},
        {"addGame", game(int32_t{0}, "unknown_1"), Kind::Success, ""},
        {"addGame", game(int32_t{2}, "unknown_1", "Other.exe"), Kind::Success, ""},
        {"addGame", game("1", "steam_570", ""), Kind::Success, ""},
        {"addGame", EncodableList{game(int32_t{2}, "vortia_2")}, Kind::Error, kAddGameError},
        {"addGame", {}, Kind::Error, kAddGameError},
        {"addGame", EncodableMap{{"platform", int32_t{2}}, {"gameId", "vortia_3"}}, Kind::Error,
         kAddGameError},
        {"addGame", game(int32_t{2}, "vortia_4", EncodableValue()), Kind::Error, kAddGameError},
        {"AddGame", game(int32_t{2}, "vortia_5"), Kind::NotImplemented, ""},
        {"removeGame", int32_t{5}, Kind::Error, "RemoveGame Invalid arguments"},
        {"removeGame", {}, Kind::Error, "RemoveGame Invalid arguments"},
        {"removeGame", "not_registered", Kind::Success, ""},
        {"startPlaywatch", {}, Kind::Success, ""},
        {"unknownMethod", {}, Kind::NotImplemented, ""},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.method);
        const MethodResponse response = call(row.method, row.arguments);
        EXPECT_EQ(response.kind, row.kind);
        EXPECT_EQ(response.errorCode, row.errorCode);
        if (row.kind == Kind::Success && std::string(row.method) != "getAllStatus") {
            EXPECT_TRUE(response.value.isNull());
        }
        if (row.kind == Kind::Error) {
            EXPECT_EQ(response.errorMessage, "");
            EXPECT_TRUE(response.errorDetails.isNull());
        }
    }

    const EncodableValue statuses = call("getAllStatus").value;
    const auto *entries = statuses.getIf<EncodableMap>();
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->size(), 2u);
    const EncodableValue &first = entries->at(0).second;
    EXPECT_EQ(entries->at(0).first, EncodableValue("steam_570"));
    EXPECT_EQ(*first.find(EncodableValue("platform")), EncodableValue(int32_t{0}))
        << "a text platform is ignored";
    const EncodableValue &second = entries->at(1).second;
    EXPECT_EQ(*second.find(EncodableValue("platform")), EncodableValue(int32_t{0}))
        << "the first values are kept";
    EXPECT_EQ(*second.find(EncodableValue("gameId")), EncodableValue("unknown_1"));
    EXPECT_NE(second.find(EncodableValue("processId"))->getIf<int32_t>(), nullptr);
    const auto *timestamp = second.find(EncodableValue("timestamp"))->getIf<std::string>();
    ASSERT_NE(timestamp, nullptr);
    EXPECT_TRUE(std::regex_match(*timestamp, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << *timestamp;

    EXPECT_EQ(call("removeAllGames").kind, Kind::Success);
    EXPECT_EQ(call("getAllStatus").value, EncodableValue(EncodableMap{}));
    EXPECT_EQ(call("addGame", game(int32_t{0}, "unknown_1")).kind, Kind::Success);
    EXPECT_EQ(call("stopPlaywatch").kind, Kind::Success);
    EXPECT_EQ(call("getAllStatus").value, EncodableValue(EncodableMap{}));
}

TEST_F(PlaywatchPluginTest, ReportsTheWindowsVersionOfThePrefix) {
    const std::pair<const char *, const char *> cases[] = {
        {nullptr, "Windows 10+"},
        {"\"CurrentMajorVersionNumber\"=dword:0000000a\n\"CurrentMinorVersionNumber\"=dword:00000000\n"
         "\"CurrentVersion\"=\"6.3\"\n",
         "Windows 10+"},
        {"\"CurrentVersion\"=\"6.3\"\n", "Windows 8"},
        {"\"CurrentVersion\"=\"6.2\"\n", "Windows 8"},
        {"\"CurrentVersion\"=\"6.1\"\n\"CSDVersion\"=\"Service Pack 1\"\n", "Windows 7"},
        {"\"CurrentVersion\"=\"6.0\"\n", "Windows "},
    };
    for (const auto &[values, expected] : cases) {
        SCOPED_TRACE(expected);
        if (values) {
            const std::string replacement =
                dir.write("system.reg.new", std::string("WINE REGISTRY Version 2\n\n"
                                                        "[Software\\\\Microsoft\\\\Windows "
                                                        "NT\\\\CurrentVersion]\n") +
                                                values)
                    .string();
            std::filesystem::rename(replacement, dir.root() / "system.reg");
        }
        EXPECT_EQ(call("getPlatformVersion").value, EncodableValue(expected));
    }
}

// Events come from the monitor thread on every state change while the application listens; a
// change made while nobody listens shows up only in the next event's full picture.
TEST_F(PlaywatchPluginTest, SendsTheWholeStatusMapOnEveryChangeWhileListenedTo) {
    std::vector<EncodableValue> events;
    auto stream = std::make_unique<EventStream>(messenger->app(), "playwatch/event");
    auto listener = stream->listen({[&](const EncodableValue &event) { events.push_back(event); }, {}, {}});

    ASSERT_EQ(call("addGame", game(int32_t{2}, "vortia_1")).kind, MethodResponse::Kind::Success);
    ASSERT_TRUE(runUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(stateOf(events[0], "vortia_1"), 2) << "the first tick runs at once and finds the launcher";

    stream->cancel(listener);
    ASSERT_EQ(call("addGame", game(int32_t{0}, "unknown_2")).kind, MethodResponse::Kind::Success);
    ASSERT_TRUE(pollStatus("unknown_2", 1));
    EXPECT_EQ(events.size(), 1u);

    std::vector<EncodableValue> laterEvents;
    listener = stream->listen({[&](const EncodableValue &event) { laterEvents.push_back(event); }, {}, {}});
    ASSERT_EQ(call("addGame", game(int32_t{0}, "unknown_3")).kind, MethodResponse::Kind::Success);
    // A tick may report before the third game is added; an event with all three follows.
    ASSERT_TRUE(runUntil([&] {
        const auto *entries = laterEvents.empty() ? nullptr : laterEvents.back().getIf<EncodableMap>();
        return entries != nullptr && entries->size() == 3u;
    }));
    EXPECT_EQ(stateOf(laterEvents.front(), "unknown_2"), 1);
    EXPECT_EQ(events.size(), 1u);
}

} // namespace
} // namespace playwatch::test
