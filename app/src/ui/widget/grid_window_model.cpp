#include "ui/widget/grid_window_model.h"

#include "utils/log/log_burst.h"

#include <algorithm>
#include <cstdlib>

namespace stelo {

GridWindowModel::GridWindowModel(QObject *parent)
    : QAbstractListModel(parent) {}

void GridWindowModel::setSource(const QVariantList &source) {
    reshape(&source, m_start, m_size);
    emit sourceChanged();
}

void GridWindowModel::setStart(int start) {
    if (start != m_start) {
        reshape(nullptr, start, m_size);
    }
}

void GridWindowModel::setSize(int size) {
    if (size != m_size) {
        reshape(nullptr, m_start, std::max(0, size));
    }
}

void GridWindowModel::setHandOverLimit(int limit) {
    limit = std::max(0, limit);
    if (limit != m_handOverLimit) {
        m_handOverLimit = limit;
        emit handOverLimitChanged();
    }
}

bool GridWindowModel::pending() const {
    return m_leaving > 0 || waitsForItems();
}

bool GridWindowModel::waitsForItems() const {
    for (int slot = 0; slot < liveSlots(); ++slot) {
        if (m_handed[slot] != itemIndex(slot, m_first, liveSlots())) {
            return true;
        }
    }
    return false;
}

int GridWindowModel::itemIndex(int slot) const {
    return slot >= 0 && slot < m_slots ? m_handed[slot] : -1;
}

bool GridWindowModel::shows(int slot) const {
    return slot >= 0 && slot < liveSlots() && m_handed[slot] >= 0;
}

void GridWindowModel::handOn() {
    if (!pending()) {
        return;
    }
    // One log write for the batch, as for a move of the window.
    const LogBurst burst;
    if (waitsForItems()) {
        handOver(0);
    } else {
        removeLeaving(m_handOverLimit > 0 ? m_handOverLimit : m_leaving);
    }
    emit windowChanged();
    if (!pending()) {
        emit pendingChanged();
    }
}

int GridWindowModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_slots;
}

QVariant GridWindowModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::UserRole || index.row() < 0 || index.row() >= m_slots) {
        return {};
    }
    return m_source.value(m_handed[index.row()]);
}

QHash<int, QByteArray> GridWindowModel::roleNames() const {
    return {{Qt::UserRole, QByteArrayLiteral("modelData")}};
}

int GridWindowModel::itemIndex(int slot, int first, int slotCount) {
    if (slot < 0 || slot >= slotCount) {
        return -1;
    }
    return first + ((slot - first) % slotCount + slotCount) % slotCount;
}

void GridWindowModel::reshape(const QVariantList *newSource, int start, int size) {
    // The delegates made or handed new items here log as they build (a game card two lines each):
    // one write for a whole move of the window.
    const LogBurst burst;
    const int newCount = static_cast<int>(newSource != nullptr ? newSource->size() : m_source.size());
    const int newSlots = std::min(size, newCount);
    const int newFirst = std::clamp(start, 0, newCount - newSlots);
    const int oldSlots = liveSlots();
    const bool wasPending = pending();
    const bool moved = start != m_start || size != m_size || newFirst != m_first || newSlots != oldSlots;
    m_start = start;
    m_size = size;
    if (newSlots < oldSlots) {
        leave(newSlots);
    }
    if (newSource != nullptr) {
        m_source = *newSource;
    }
    m_first = newFirst;
    if (newSlots > oldSlots) {
        // Slots that wait for their removal are taken back first; they are handed their items.
        m_leaving -= std::min(newSlots - oldSlots, m_leaving);
    }
    // New slots come once their items are there.
    if (newSlots > m_slots) {
        beginInsertRows({}, m_slots, newSlots - 1);
        for (int slot = m_slots; slot < newSlots; ++slot) {
            m_handed.append(itemIndex(slot, newFirst, newSlots));
        }
        m_slots = newSlots;
        endInsertRows();
    }
    handOver(newSource != nullptr ? std::min(oldSlots, newSlots) : 0);
    if (moved) {
        emit windowChanged();
    }
    if (pending() != wasPending) {
        emit pendingChanged();
    }
}

void GridWindowModel::leave(int liveSlots) {
    const int surplus = m_slots - liveSlots;
    if (m_handOverLimit > 0 && surplus > m_handOverLimit) {
        // Their delegates keep the items they were handed and are hidden, not told of a change:
        // an empty item would be a delegate's error, and a slot taken back is handed its item.
        std::fill(m_handed.begin() + liveSlots, m_handed.end(), -1);
        m_leaving = surplus;
        return;
    }
    // At once, while the list their delegates show is still there.
    m_leaving = surplus;
    removeLeaving(surplus);
}

void GridWindowModel::removeLeaving(int count) {
    count = std::min(count, m_leaving);
    if (count == 0) {
        return;
    }
    beginRemoveRows({}, m_slots - count, m_slots - 1);
    m_slots -= count;
    m_leaving -= count;
    m_handed.resize(m_slots);
    endRemoveRows();
}

void GridWindowModel::handOver(int renewedSlots) {
    QList<int> waiting;
    for (int slot = 0; slot < liveSlots(); ++slot) {
        if (slot < renewedSlots || m_handed[slot] != itemIndex(slot, m_first, liveSlots())) {
            waiting.append(slot);
        }
    }
    if (renewedSlots == 0 && m_handOverLimit > 0 && waiting.size() > m_handOverLimit) {
        // Twice the distance from the window's middle, which lies between two items for an even
        // slot count.
        const auto distance = [this](int slot) {
            return std::abs(2 * itemIndex(slot, m_first, liveSlots()) - (2 * m_first + liveSlots() - 1));
        };
        std::stable_sort(waiting.begin(), waiting.end(),
                         [&distance](int a, int b) { return distance(a) < distance(b); });
        waiting.resize(m_handOverLimit);
        std::sort(waiting.begin(), waiting.end());
    }
    for (const int slot : waiting) {
        m_handed[slot] = itemIndex(slot, m_first, liveSlots());
    }
    announce(waiting);
}

void GridWindowModel::announce(const QList<int> &changedSlots) {
    const QList<int> role = {Qt::UserRole};
    for (qsizetype from = 0; from < changedSlots.size();) {
        qsizetype to = from;
        while (to + 1 < changedSlots.size() && changedSlots[to + 1] == changedSlots[to] + 1) {
            ++to;
        }
        emit dataChanged(index(changedSlots[from]), index(changedSlots[to]), role);
        from = to + 1;
    }
}

} // namespace stelo
