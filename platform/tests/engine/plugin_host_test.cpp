/*
 * Loads the echo fixture plugin's shared library through PluginHost and its C registrar, then
 * checks the plugin from both sides. Channels carry calls and events, and the fixture's own
 * exports show object counts and drive a stale sink. Further tests cover load failures, null
 * handles passed to the C engine interface, and which symbols the library exports. LoadedEcho
 * builds a host on a test loop and loads the plugin once per test.
 */
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine/plugin_host.h"

#include "test_loop.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>

namespace stelo::engine {
namespace {

constexpr const char *kEchoPlugin = STELO_ECHO_PLUGIN;
constexpr const char *kEchoRegistrar = "EchoPluginCApiRegisterWithRegistrar";

// The fixture plugin's own exports, for looking at it from outside.
template <typename Function> Function echoExport(const char *name) {
    // The handle is not closed, so the library stays loaded while the returned function pointer is
    // in use.
    void *library = dlopen(kEchoPlugin, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    return reinterpret_cast<Function>(dlsym(library, name));
}

struct LoadedEcho : test::TestLoop {
    // The host uses the loop's messenger, so the plugin's channels are served by the same loop the
    // test runs.
    std::unique_ptr<PluginHost> host = std::make_unique<PluginHost>(messenger);

    LoadedEcho() {
        const PluginLoad load = host->loadPlugin(kEchoPlugin, kEchoRegistrar);
        // A failed load is reported with its detail, and the test's later checks then fail.
        EXPECT_EQ(load.result, PluginLoadResult::Loaded) << load.detail;
    }
};

TEST(PluginHost, APluginLoadedThroughTheCInterfaceAnswersCalls) {
    LoadedEcho echo;
    const MethodChannel channel(echo.app, "echo");
    const EncodableValue arguments = EncodableMap{{"list", EncodableList{int64_t(1), 2.5}}};
    struct Case {
        const char *method;
        MethodResponse::Kind kind;
        std::string errorCode;
    };
    // Every success must hand back the arguments unchanged, later included. drop becomes
    // kNoReplyError, and because names are case-sensitive, Echo is not implemented.
    const std::vector<Case> cases = {
        {"echo", MethodResponse::Kind::Success, ""},
        {"later", MethodResponse::Kind::Success, ""},
        {"fail", MethodResponse::Kind::Error, "failed"},
        {"drop", MethodResponse::Kind::Error, kNoReplyError},
        {"Echo", MethodResponse::Kind::NotImplemented, ""},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.method);
        std::optional<MethodResponse> response;
        channel.invokeMethod(row.method, arguments, [&](const MethodResponse &r) { response = r; });
        ASSERT_TRUE(echo.runUntil([&] { return response.has_value(); }));
        EXPECT_EQ(response->kind, row.kind);
        EXPECT_EQ(response->errorCode, row.errorCode);
        if (row.kind == MethodResponse::Kind::Success) {
            EXPECT_EQ(response->value, arguments);
        }
    }
}

TEST(PluginHost, EventsSentFromAPluginThreadReachTheListenerOnTheUiThread) {
    LoadedEcho echo;
    EventStream stream(echo.app, "echo/event");
    std::vector<EncodableValue> events;
    std::thread::id eventThread;
    stream.listen({[&](const EncodableValue &event) {
                       events.push_back(event);
                       eventThread = std::this_thread::get_id();
                   },
                   {},
                   {}});
    std::optional<MethodResponse> emitted;
    // The plugin sends the event from a thread of its own before it answers.
    MethodChannel(echo.app, "echo").invokeMethod("emit", "hello", [&](const MethodResponse &r) {
        emitted = r;
    });
    ASSERT_TRUE(echo.runUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events.front(), EncodableValue("hello"));
    EXPECT_EQ(eventThread, echo.uiThread);
}

TEST(PluginHost, PluginsGoWithTheHostAndTheirSinkStaysSafeAfterwards) {
    auto liveObjects = echoExport<int (*)()>("EchoPluginLiveObjects");
    auto emit = echoExport<void (*)(int32_t)>("EchoPluginEmit");
    auto releaseSink = echoExport<void (*)()>("EchoPluginReleaseSink");
    ASSERT_TRUE(liveObjects && emit && releaseSink);
    const int before = liveObjects();
    {
        LoadedEcho echo;
        EXPECT_EQ(liveObjects(), before + 2) << "the plugin and its stream handler";
        EventStream stream(echo.app, "echo/event");
        int events = 0;
        stream.listen({[&](const EncodableValue &) { ++events; }, {}, {}});
        MethodChannel(echo.app, "echo").invokeMethod("emit", int32_t(1));
        ASSERT_TRUE(echo.runUntil([&] { return events == 1; }));
        // Destroying the host runs the registrar's teardown while the loop still exists.
        echo.host.reset();
        EXPECT_EQ(liveObjects(), before) << "the registrar took its plugin and handlers down";
    }
    // The plugin's sink slot still holds the sink of a host that no longer exists.
    emit(2);
    // Emitting through the stale sink, releasing it, and emitting with no sink must all return
    // without crashing.
    releaseSink();
    emit(3);
}

TEST(PluginHost, ReportsMissingBrokenAndExportlessLibraries) {
    test::TestLoop loop;
    PluginHost host(loop.messenger);
    char folderTemplate[] = "/tmp/engine-plugins-XXXXXX";
    // mkdtemp makes a fresh folder, so the test never collides with existing files.
    const std::string folder = mkdtemp(folderTemplate);
    const std::string broken = folder + "/broken_plugin.so";
    std::ofstream(broken) << "not a library";

    struct Case {
        std::string library;
        std::string registrar;
        PluginLoadResult result;
    };
    // A missing path and a directory both count as LibraryMissing, a text file as LibraryFailed,
    // and the real library with an unknown registrar name as RegistrarMissing. Every case must
    // also fill in its detail.
    const std::vector<Case> cases = {
        {folder + "/absent_plugin.so", kEchoRegistrar, PluginLoadResult::LibraryMissing},
        {folder, kEchoRegistrar, PluginLoadResult::LibraryMissing},
        {broken, kEchoRegistrar, PluginLoadResult::LibraryFailed},
        {kEchoPlugin, "AbsentPluginCApiRegisterWithRegistrar", PluginLoadResult::RegistrarMissing},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.library);
        const PluginLoad load = host.loadPlugin(row.library, row.registrar);
        EXPECT_EQ(load.result, row.result) << load.detail;
        EXPECT_FALSE(load.detail.empty());
    }
    std::filesystem::remove_all(folder);
}

// registerPlugin takes a plain function pointer, so the registrar handle comes out through this
// global.
SteloPluginRegistrar *registeredHandle = nullptr;

void keepRegistrar(SteloPluginRegistrar *registrar) {
    registeredHandle = registrar;
}

TEST(PluginHost, MissingHandlesThroughTheCInterfaceAreRefusedWithoutThrowing) {
    test::TestLoop loop;
    PluginHost host(loop.messenger);
    host.registerPlugin(&keepRegistrar);
    ASSERT_NE(registeredHandle, nullptr);
    const SteloEngineApi *api = registeredHandle->api;
    SteloMessenger *messenger = api->registrarMessenger(registeredHandle);
    ASSERT_NE(messenger, nullptr);
    EXPECT_EQ(api->registrarMessenger(nullptr), nullptr);

    std::vector<int32_t> statuses;
    const auto record = [](int32_t status, const uint8_t *, size_t, void *userData) {
        static_cast<std::vector<int32_t> *>(userData)->push_back(status);
    };
    // A null channel name or a null messenger is answered through the callback with
    // STELO_REPLY_NO_HANDLER; with no callback nothing is reported.
    api->messengerSend(messenger, nullptr, nullptr, 0, record, &statuses);
    api->messengerSend(nullptr, "echo", nullptr, 0, record, &statuses);
    api->messengerSend(messenger, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(statuses, (std::vector<int32_t>{STELO_REPLY_NO_HANDLER, STELO_REPLY_NO_HANDLER}));

    // A refused handler still frees the data it was handed.
    int freed = 0;
    const auto free = [](void *userData) {
        ++*static_cast<int *>(userData);
    };
    const auto handler = [](const uint8_t *, size_t, SteloResponse *, void *) {
    };
    // Both refused registrations still call the free function on their user data, which brings
    // freed to 2.
    api->messengerSetHandler(messenger, nullptr, handler, &freed, free);
    api->messengerSetHandler(nullptr, "echo", handler, &freed, free);
    EXPECT_EQ(freed, 2);

    // Null responses and registrars must be accepted without throwing.
    api->responseSend(nullptr, nullptr, 0);
    api->responseDrop(nullptr);
    api->registrarSetDestroyedCallback(nullptr, nullptr, nullptr);
    api->messengerRelease(messenger);
}

TEST(PluginHost, OnlyTheExportsOfAPluginAreVisible) {
    void *library = dlopen(kEchoPlugin, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(dlsym(library, kEchoRegistrar), nullptr);
    // The engine compiled into the plugin stays private to it.
    EXPECT_EQ(dlsym(library, "_ZN5stelo6engine13decodeMessageESt4spanIKhLm18446744073709551615EE"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN5stelo6engine22PluginRegistrarManager11getInstanceEv"), nullptr);
}

} // namespace
} // namespace stelo::engine
