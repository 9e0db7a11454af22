#include "ui/widget/fixed_size_grid_delegate.h"

#include "utils/log/fe_log.h"

#include <algorithm>
#include <cmath>

namespace stelo {

FixedSizeGridDelegate::FixedSizeGridDelegate(QObject *parent)
    : QObject(parent) {}

FixedSizeGridDelegate::FixedSizeGridDelegate(qreal itemWidth, qreal itemHeight, qreal mainAxisSpacing,
                                             qreal crossAxisSpacing)
    : m_itemWidth(itemWidth)
    , m_itemHeight(itemHeight)
    , m_mainAxisSpacing(mainAxisSpacing)
    , m_crossAxisSpacing(crossAxisSpacing) {}

int FixedSizeGridDelegate::columnsFor(qreal crossAxisExtent, qreal itemWidth, qreal crossAxisSpacing) {
    const qreal stride = itemWidth + crossAxisSpacing;
    if (stride <= 0) {
        return 1;
    }
    return std::max(1, static_cast<int>(std::floor((crossAxisExtent + crossAxisSpacing) / stride)));
}

int FixedSizeGridDelegate::crossAxisCount(qreal crossAxisExtent) const {
    const int count = columnsFor(crossAxisExtent, m_itemWidth, m_crossAxisSpacing);
    log.d(QStringLiteral("FixedSizeGridDelegate"),
          QStringLiteral("crossAxisCount ") + QString::number(count));
    return count;
}

QPointF FixedSizeGridDelegate::itemOffset(int index, int columns, qreal crossAxisExtent, bool reverse) const {
    const int safeColumns = std::max(1, columns);
    const qreal cross = (index % safeColumns) * (m_itemWidth + m_crossAxisSpacing);
    const qreal main = (index / safeColumns) * (m_itemHeight + m_mainAxisSpacing);
    return {reverse ? crossAxisExtent - cross - m_itemWidth : cross, main};
}

qreal FixedSizeGridDelegate::mainAxisExtent(int count, int columns) const {
    if (count <= 0) {
        return 0;
    }
    const int rows = (count + std::max(1, columns) - 1) / std::max(1, columns);
    return rows * m_itemHeight + (rows - 1) * m_mainAxisSpacing;
}

} // namespace stelo
