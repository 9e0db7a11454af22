#pragma once

// Stand-ins for the monitor's machine, clock and event channel, so that a test decides what each
// tick sees and records what the monitor sends.

#include "monitor_clock.h"
#include "system_probes.h"
#include "trace.h"

#include "engine/binary_messenger.h"
#include "engine/event_channel.h"
#include "engine/method_codec.h"
#include "win32/unicode.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace playwatch::test {

class FakeClock final : public MonitorClock {
public:
    time_point now() const override { return time_point(std::chrono::nanoseconds(m_now.load())); }
    void set(std::chrono::nanoseconds sinceStart) { m_now = (kStart + sinceStart).count(); }

private:
    // Far from zero, so that a time before the first tick is still a valid time point.
    static constexpr std::chrono::nanoseconds kStart = std::chrono::hours(1000);
    std::atomic<std::chrono::nanoseconds::rep> m_now{kStart.count()};
};

// A machine whose processes and registry values the test sets; safe to change from the test
// while the monitor thread reads it.
class FakeProbes final : public SystemProbes {
public:
    void setProcesses(std::map<std::u16string, int32_t> processes, bool scanFails = false) {
        std::lock_guard lock(m_mutex);
        m_processes.clear();
        for (const auto &[name, pid] : processes) {
            m_processes[stelo::win32::foldCase(name)] = pid;
        }
        m_scanFails = scanFails;
    }
    void setDword(const std::string &key, std::optional<uint32_t> value) {
        std::lock_guard lock(m_mutex);
        if (value) {
            m_dwords[key] = *value;
        } else {
            m_dwords.erase(key);
        }
    }
    // Runs inside every process lookup, on the monitor's thread.
    void onLookup(std::function<void(std::u16string_view)> hook) {
        std::lock_guard lock(m_mutex);
        m_hook = std::move(hook);
    }

    std::optional<int32_t> findProcessId(std::u16string_view exeName) override {
        std::function<void(std::u16string_view)> hook;
        {
            std::lock_guard lock(m_mutex);
            hook = m_hook;
            m_threads.insert(std::this_thread::get_id());
            ++m_lookups;
        }
        if (hook) {
            hook(exeName);
        }
        std::lock_guard lock(m_mutex);
        if (m_scanFails) {
            return std::nullopt;
        }
        const auto it = m_processes.find(stelo::win32::foldCase(exeName));
        return it == m_processes.end() ? 0 : it->second;
    }

    RegistryDword readCurrentUserDword(std::string_view key, std::string_view valueName) override {
        std::lock_guard lock(m_mutex);
        m_threads.insert(std::this_thread::get_id());
        ++m_lookups;
        const auto it = m_dwords.find(std::string(key));
        if (it == m_dwords.end() || valueName != "Running") {
            return {2, 0, 0};
        }
        return {0, 0, it->second};
    }

    int lookups() const {
        std::lock_guard lock(m_mutex);
        return m_lookups;
    }
    std::set<std::thread::id> threads() const {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::u16string, int32_t> m_processes;
    std::map<std::string, uint32_t> m_dwords;
    bool m_scanFails = false;
    std::function<void(std::u16string_view)> m_hook;
    std::set<std::thread::id> m_threads;
    int m_lookups = 0;
};

// The application's end of the event channel: every event the monitor sends, decoded.
class EventRecorder final : public stelo::engine::BinaryMessenger {
public:
    void send(const std::string &channel, std::vector<uint8_t> message, stelo::engine::BinaryReply) override {
        const auto response = stelo::engine::decodeEnvelope(message);
        std::lock_guard lock(m_mutex);
        m_channels.push_back(channel);
        m_events.push_back(response ? *response : stelo::engine::MethodResponse::error("undecodable"));
    }
    void setMessageHandler(const std::string &, stelo::engine::BinaryMessageHandler) override {}

    size_t count() const {
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }
    stelo::engine::MethodResponse event(size_t index) const {
        std::lock_guard lock(m_mutex);
        return m_events.at(index);
    }
    std::vector<std::string> channels() const {
        std::lock_guard lock(m_mutex);
        return m_channels;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<stelo::engine::MethodResponse> m_events;
    std::vector<std::string> m_channels;
};

// A sink as the event channel hands one to the stream handler on "listen".
inline std::unique_ptr<stelo::engine::EventSink> sinkTo(const std::shared_ptr<EventRecorder> &recorder) {
    return std::make_unique<stelo::engine::EventSink>(recorder, "playwatch/event",
                                                      std::make_shared<std::atomic<bool>>(true));
}

// Collects the monitor's trace lines while it lives.
class TraceCapture {
public:
    TraceCapture()
        : m_file(open_memstream(&m_buffer, &m_size)) {
        setTraceFiles(m_file, m_file);
    }
    TraceCapture(const TraceCapture &) = delete;
    TraceCapture &operator=(const TraceCapture &) = delete;
    ~TraceCapture() {
        setTraceFiles(nullptr, nullptr);
        std::fclose(m_file);
        std::free(m_buffer);
    }

    // Safe while the monitor thread still writes: the stream's own lock covers the copy.
    std::string text() {
        flockfile(m_file);
        std::fflush(m_file);
        std::string copy(m_buffer, m_size);
        funlockfile(m_file);
        return copy;
    }

private:
    char *m_buffer = nullptr;
    size_t m_size = 0;
    std::FILE *m_file;
};

} // namespace playwatch::test
