#pragma once

// The layout of a grid of equal items: as many columns as fit the cross extent (at least one),
// rows one after another. All lengths are design units.

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class FixedSizeGridDelegate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal itemWidth MEMBER m_itemWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal itemHeight MEMBER m_itemHeight NOTIFY layoutChanged)
    Q_PROPERTY(qreal mainAxisSpacing MEMBER m_mainAxisSpacing NOTIFY layoutChanged)
    Q_PROPERTY(qreal crossAxisSpacing MEMBER m_crossAxisSpacing NOTIFY layoutChanged)

public:
    explicit FixedSizeGridDelegate(QObject *parent = nullptr);
    FixedSizeGridDelegate(qreal itemWidth, qreal itemHeight, qreal mainAxisSpacing, qreal crossAxisSpacing);

    // The number of columns for the cross extent; logs it.
    Q_INVOKABLE int crossAxisCount(qreal crossAxisExtent) const;
    // The item's top-left corner; with reverse the cross axis runs from the far edge.
    Q_INVOKABLE QPointF itemOffset(int index, int columns, qreal crossAxisExtent, bool reverse = false) const;
    // The extent along the scroll axis of count items.
    Q_INVOKABLE qreal mainAxisExtent(int count, int columns) const;

    static int columnsFor(qreal crossAxisExtent, qreal itemWidth, qreal crossAxisSpacing);

signals:
    void layoutChanged();

private:
    qreal m_itemWidth = 0;
    qreal m_itemHeight = 0;
    qreal m_mainAxisSpacing = 0;
    qreal m_crossAxisSpacing = 0;
};

} // namespace stelo
