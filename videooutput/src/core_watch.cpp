#include "core_watch.h"

#include <thread>

namespace videooutput {
namespace {

enum Observed : uint64_t { kWidth = 1, kHeight = 2 };

} // namespace

std::shared_ptr<CoreWatch> CoreWatch::start(const stelo::media::MpvFunctions &mpv, mpv_handle *client,
                                            std::function<void()> changed) {
    // Only what the watch reads: the player's own client drains everything else.
    for (int event = MPV_EVENT_SHUTDOWN; event <= MPV_EVENT_HOOK; ++event) {
        const bool wanted = event == MPV_EVENT_SHUTDOWN || event == MPV_EVENT_PROPERTY_CHANGE ||
                            event == MPV_EVENT_START_FILE || event == MPV_EVENT_END_FILE;
        mpv.mpv_request_event(client, static_cast<mpv_event_id>(event), wanted ? 1 : 0);
    }
    mpv.mpv_observe_property(client, kWidth, "dwidth", MPV_FORMAT_INT64);
    mpv.mpv_observe_property(client, kHeight, "dheight", MPV_FORMAT_INT64);
    std::shared_ptr<CoreWatch> watch(new CoreWatch(mpv, client, std::move(changed)));
    // The plugin library stays loaded for the whole process, so the thread may outlive the host.
    std::thread([watch] { watch->run(); }).detach();
    return watch;
}

CoreWatch::Size CoreWatch::size() const {
    return {m_width.load(), m_height.load()};
}

void CoreWatch::finish() {
    // The client is ended only after this lock is released, so the wake-up never meets an ended
    // client.
    std::lock_guard lock(m_mutex);
    m_finishing = true;
    m_mpv.mpv_wakeup(m_client);
    m_finish.notify_all();
}

bool CoreWatch::finishing() {
    std::lock_guard lock(m_mutex);
    return m_finishing;
}

void CoreWatch::run() {
    while (!finishing()) {
        const mpv_event *event = m_mpv.mpv_wait_event(m_client, -1);
        if (event->event_id == MPV_EVENT_SHUTDOWN) {
            // The core is ending; its client stays until the renderer has let go of it.
            std::unique_lock lock(m_mutex);
            m_finish.wait(lock, [this] { return m_finishing; });
            break;
        }
        if (event->event_id == MPV_EVENT_PROPERTY_CHANGE) {
            onPropertyChange(*event);
        } else {
            onItemEvent(*event);
        }
    }
    m_mpv.mpv_destroy(m_client);
}

void CoreWatch::onPropertyChange(const mpv_event &event) {
    const auto *property = static_cast<const mpv_event_property *>(event.data);
    const int value = property->format == MPV_FORMAT_INT64
                          ? static_cast<int>(*static_cast<const int64_t *>(property->data))
                          : 0;
    std::atomic<int> &target = event.reply_userdata == kWidth ? m_width : m_height;
    if (target.exchange(value) != value) {
        m_changed();
    }
}

void CoreWatch::onItemEvent(const mpv_event &event) {
    bool changed = false;
    if (event.event_id == MPV_EVENT_START_FILE) {
        const int64_t entry = static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id;
        changed = entry != m_entry;
        m_entry = entry;
    } else if (event.event_id == MPV_EVENT_END_FILE) {
        changed = static_cast<const mpv_event_end_file *>(event.data)->reason != MPV_END_FILE_REASON_EOF;
    }
    if (changed) {
        ++m_item;
        m_changed();
    }
}

} // namespace videooutput
