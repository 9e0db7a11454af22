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
    for (int slot = 0; slot < m_slots; ++slot) {
        if (m_handed[slot] != itemIndex(slot, m_first, m_slots)) {
            return true;
        }
    }
    return false;
}

int GridWindowModel::itemIndex(int slot) const {
    return slot >= 0 && slot < m_slots ? m_handed[slot] : -1;
}

void GridWindowModel::handOn() {
    if (!pending()) {
        return;
    }
    // One log write for the batch, as for a move of the window.
    const LogBurst burst;
    handOver(0);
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
    const int oldSlots = m_slots;
    const bool wasPending = pending();
    const bool moved = start != m_start || size != m_size || newFirst != m_first || newSlots != oldSlots;
    m_start = start;
    m_size = size;
    // Slots go while the list they show is still there, and come once their items are.
    if (newSlots < oldSlots) {
        beginRemoveRows({}, newSlots, oldSlots - 1);
        m_slots = newSlots;
        m_handed.resize(newSlots);
        endRemoveRows();
    }
    if (newSource != nullptr) {
        m_source = *newSource;
    }
    m_first = newFirst;
    if (newSlots > oldSlots) {
        beginInsertRows({}, oldSlots, newSlots - 1);
        m_slots = newSlots;
        for (int slot = oldSlots; slot < newSlots; ++slot) {
            m_handed.append(itemIndex(slot, newFirst, newSlots));
        }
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

void GridWindowModel::handOver(int renewedSlots) {
    QList<int> waiting;
    for (int slot = 0; slot < m_slots; ++slot) {
        if (slot < renewedSlots || m_handed[slot] != itemIndex(slot, m_first, m_slots)) {
            waiting.append(slot);
        }
    }
    if (renewedSlots == 0 && m_handOverLimit > 0 && waiting.size() > m_handOverLimit) {
        // Twice the distance from the window's middle, which lies between two items for an even
        // slot count.
        const auto distance = [this](int slot) {
            return std::abs(2 * itemIndex(slot, m_first, m_slots) - (2 * m_first + m_slots - 1));
        };
        std::stable_sort(waiting.begin(), waiting.end(),
                         [&distance](int a, int b) { return distance(a) < distance(b); });
        waiting.resize(m_handOverLimit);
        std::sort(waiting.begin(), waiting.end());
    }
    for (const int slot : waiting) {
        m_handed[slot] = itemIndex(slot, m_first, m_slots);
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
