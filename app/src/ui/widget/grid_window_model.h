#pragma once

// The items of a long list that a scrolled grid has near the screen, as a model of a fixed number
// of slots. Item i of the window sits in slot i modulo the slot count, so a window moved by a row
// gives new items to that row's slots only, and each slot's delegate is kept and handed its new
// item (the role "modelData") instead of being made again: making a card costs a frame.

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class GridWindowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The whole list.
    Q_PROPERTY(QVariantList source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int count READ count NOTIFY sourceChanged)
    // The first item the window would hold and how many it holds; the window stops at the list's
    // end, so that every slot has an item.
    Q_PROPERTY(int start READ start WRITE setStart NOTIFY windowChanged)
    Q_PROPERTY(int size READ size WRITE setSize NOTIFY windowChanged)
    // The first item the window holds.
    Q_PROPERTY(int first READ first NOTIFY windowChanged)

public:
    explicit GridWindowModel(QObject *parent = nullptr);

    const QVariantList &source() const { return m_source; }
    void setSource(const QVariantList &source);
    int count() const { return static_cast<int>(m_source.size()); }
    int start() const { return m_start; }
    void setStart(int start);
    int size() const { return m_size; }
    void setSize(int size);
    int first() const { return m_first; }

    // The list index of the item in slot.
    Q_INVOKABLE int itemIndex(int slot) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void windowChanged();

private:
    static int itemIndex(int slot, int first, int slotCount);
    // Moves the window (and takes a new list, when given one); every slot whose item changed is
    // told so, every slot of a new list too.
    void reshape(const QVariantList *newSource, int start, int size);
    void announce(const QList<int> &changedSlots);

    QVariantList m_source;
    int m_start = 0;
    int m_size = 0;
    int m_first = 0;
    int m_slots = 0;
};

} // namespace stelo
