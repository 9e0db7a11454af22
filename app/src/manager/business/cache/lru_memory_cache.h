#pragma once

// A least-recently-used store of at most `capacity` values, each under the key its key
// function gives; adding a key again refreshes it. Entries never expire on their own
// (ExpireMode.onInteraction with no time limit): they leave by eviction or when the owner drops
// the store.

#include <QString>

#include <functional>
#include <list>
#include <map>
#include <utility>

namespace stelo {

enum class ExpireMode { onInteraction };

inline QString toText(ExpireMode) {
    return QStringLiteral("ExpireMode.onInteraction");
}

template <typename K, typename V> class LRUMemoryCache {
public:
    static constexpr std::size_t defaultCapacity = 100;

    explicit LRUMemoryCache(std::function<K(const V &)> keyOf, std::size_t capacity = defaultCapacity)
        : m_keyOf(std::move(keyOf))
        , m_capacity(capacity) {}

    ExpireMode expireMode() const { return ExpireMode::onInteraction; }
    bool isAtCapacity() const { return m_entries.size() >= m_capacity; }
    std::size_t size() const { return m_entries.size(); }
    bool contains(const K &key) const { return m_entries.count(key) > 0; }
    // The keys, most recently added first.
    const std::list<K> &recency() const { return m_recency; }

    const V &add(V value) {
        const K key = m_keyOf(value);
        const auto found = m_entries.find(key);
        if (found == m_entries.end() && isAtCapacity()) {
            removeLeastRecentlyUsed();
        }
        if (found != m_entries.end()) {
            m_recency.erase(found->second.position);
        }
        m_recency.push_front(key);
        LRUData data{std::move(value), m_recency.begin()};
        auto &slot = m_entries.insert_or_assign(key, std::move(data)).first->second;
        return slot.value;
    }

private:
    struct LRUData {
        V value;
        typename std::list<K>::iterator position;
    };

    void removeLeastRecentlyUsed() {
        if (m_recency.empty()) {
            return;
        }
        m_entries.erase(m_recency.back());
        m_recency.pop_back();
    }

    std::function<K(const V &)> m_keyOf;
    std::size_t m_capacity;
    std::map<K, LRUData> m_entries;
    std::list<K> m_recency;
};

} // namespace stelo
