#pragma once

// The core-side half of an output. libmpv's render thread must never wait for libmpv's core, so
// what the renderer needs from the core (the video's display size, and which item plays) comes
// from property observation and events on a thread of this object's own, and the output's libmpv
// client is ended on that thread too, once the renderer has let go of it.

#include "media/mpv_library.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace videooutput {

class CoreWatch {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };

    // Takes over the client and starts watching it; changed is called on the watch's thread
    // whenever the size or the item changes.
    static std::shared_ptr<CoreWatch> start(const stelo::media::MpvFunctions &mpv, mpv_handle *client,
                                            std::function<void()> changed);

    CoreWatch(const CoreWatch &) = delete;
    CoreWatch &operator=(const CoreWatch &) = delete;

    // The video's display size; 0 × 0 while there is none. Any thread.
    Size size() const;
    // Changes whenever a picture drawn before can no longer be the playing item's: another
    // playlist entry starts, or the item stops or fails. An entry that starts again (a one-item
    // playlist that loops) keeps it. Any thread.
    uint64_t item() const { return m_item.load(); }
    // Any thread, the render thread too (it only wakes the watch): the watch stops and ends the
    // client. Call it once the client's renderer is gone.
    void finish();

private:
    CoreWatch(const stelo::media::MpvFunctions &mpv, mpv_handle *client, std::function<void()> changed)
        : m_mpv(mpv)
        , m_client(client)
        , m_changed(std::move(changed)) {}

    void run();
    bool finishing();
    void onPropertyChange(const mpv_event &event);
    void onItemEvent(const mpv_event &event);

    const stelo::media::MpvFunctions &m_mpv;
    mpv_handle *const m_client;
    const std::function<void()> m_changed;
    std::atomic<int> m_width = 0;
    std::atomic<int> m_height = 0;
    std::atomic<uint64_t> m_item = 0;
    // The watch's thread only: the entry that started last.
    int64_t m_entry = -1;
    std::mutex m_mutex;
    std::condition_variable m_finish;
    bool m_finishing = false;
};

} // namespace videooutput
