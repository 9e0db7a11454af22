#include "engine/texture_registry.h"

namespace stelo::engine {

TextureRegistry::~TextureRegistry() {
    for (auto &[id, entry] : m_entries) {
        m_removed.push_back(entry);
    }
    m_entries.clear();
    for (const auto &entry : m_removed) {
        entry->release(entry->userData, nullptr);
    }
}

void TextureRegistry::setFrameListener(FrameListener listener) {
    std::lock_guard lock(m_mutex);
    m_listener = listener ? std::make_shared<const FrameListener>(std::move(listener)) : nullptr;
}

int64_t TextureRegistry::add(SteloTextureFrameCallback frame, SteloTextureReleaseCallback release,
                             void *userData) {
    if (frame == nullptr || release == nullptr) {
        if (release != nullptr) {
            release(userData, nullptr);
        }
        return -1;
    }
    int64_t id = 0;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        auto entry = std::make_shared<Entry>();
        entry->frame = frame;
        entry->release = release;
        entry->userData = userData;
        m_entries.emplace(id, std::move(entry));
    }
    notify(id);
    return id;
}

void TextureRegistry::markFrameAvailable(int64_t id) {
    notify(id);
}

void TextureRegistry::remove(int64_t id) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(id);
        if (it == m_entries.end()) {
            return;
        }
        entry = it->second;
        m_entries.erase(it);
        m_removed.push_back(entry);
    }
    // A frame call already under way finishes before remove returns.
    std::lock_guard drawing(entry->drawing);
    notify(id);
}

std::optional<SteloGlFrame> TextureRegistry::frame(int64_t id, SteloGlGetProcAddress getProcAddress,
                                                   uintptr_t context) {
    std::shared_ptr<Entry> entry;
    std::unique_lock lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        return std::nullopt;
    }
    entry = it->second;
    std::lock_guard drawing(entry->drawing);
    lock.unlock();
    if (entry->context != 0 && entry->context != context) {
        return std::nullopt;
    }
    entry->context = context;
    SteloGlFrame picture{};
    if (entry->frame(entry->userData, getProcAddress, &picture) == 0) {
        return std::nullopt;
    }
    return picture;
}

void TextureRegistry::releaseRemoved(SteloGlGetProcAddress getProcAddress, uintptr_t context) {
    std::vector<std::shared_ptr<Entry>> removed;
    {
        std::lock_guard lock(m_mutex);
        removed.swap(m_removed);
    }
    std::vector<std::shared_ptr<Entry>> elsewhere;
    for (const auto &entry : removed) {
        std::lock_guard drawing(entry->drawing);
        if (entry->context != 0 && entry->context != context) {
            elsewhere.push_back(entry);
            continue;
        }
        entry->release(entry->userData, getProcAddress);
    }
    if (!elsewhere.empty()) {
        std::lock_guard lock(m_mutex);
        m_removed.insert(m_removed.end(), elsewhere.begin(), elsewhere.end());
    }
}

void TextureRegistry::contextEnding(SteloGlGetProcAddress getProcAddress, uintptr_t context) {
    std::vector<std::shared_ptr<Entry>> live;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[id, entry] : m_entries) {
            live.push_back(entry);
        }
    }
    for (const auto &entry : live) {
        std::lock_guard drawing(entry->drawing);
        if (entry->context == context) {
            entry->frame(entry->userData, getProcAddress, nullptr);
            entry->context = 0;
        }
    }
    releaseRemoved(getProcAddress, context);
}

void TextureRegistry::notify(int64_t id) {
    std::shared_ptr<const FrameListener> listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_listener;
    }
    if (listener) {
        (*listener)(id);
    }
}

} // namespace stelo::engine
