#include "ui/widget/grid_window_model.h"

#include "utils/log/log_burst.h"

#include <algorithm>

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

int GridWindowModel::itemIndex(int slot) const {
    return itemIndex(slot, m_first, m_slots);
}

int GridWindowModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_slots;
}

QVariant GridWindowModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::UserRole || index.row() < 0 || index.row() >= m_slots) {
        return {};
    }
    return m_source.at(itemIndex(index.row()));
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
    const int oldFirst = m_first;
    const bool moved = start != m_start || size != m_size || newFirst != oldFirst || newSlots != oldSlots;
    m_start = start;
    m_size = size;
    // Slots go while the list they show is still there, and come once their items are.
    if (newSlots < oldSlots) {
        beginRemoveRows({}, newSlots, oldSlots - 1);
        m_slots = newSlots;
        endRemoveRows();
    }
    if (newSource != nullptr) {
        m_source = *newSource;
    }
    m_first = newFirst;
    if (newSlots > oldSlots) {
        beginInsertRows({}, oldSlots, newSlots - 1);
        m_slots = newSlots;
        endInsertRows();
    }
    QList<int> changed;
    for (int slot = 0; slot < std::min(oldSlots, newSlots); ++slot) {
        if (newSource != nullptr ||
            itemIndex(slot, oldFirst, oldSlots) != itemIndex(slot, newFirst, newSlots)) {
            changed.append(slot);
        }
    }
    announce(changed);
    if (moved) {
        emit windowChanged();
    }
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
