#pragma once

// The items of a long list that a scrolled grid has near the screen, as a model of a fixed number
// of slots. Item i of the window sits in slot i modulo the slot count, so a window moved by a row
// gives new items to that row's slots only, and each slot's delegate is kept and handed its new
// item (the role "modelData") instead of being made again: making a card costs a frame.
//
// Handing a delegate its item costs a frame's slice too, so a jump that renews more slots than
// `handOverLimit` hands them over several frames, the slots nearest the window's middle (the part
// on screen) first. Until it is handed its new item, a slot keeps its old one and its place, which
// lies outside the moved window: no slot shows an item at another item's place. Destroying a
// delegate costs as much, so a shorter list (a search) or a smaller window that leaves more than
// the limit of slots without an item keeps them, not shown (`shows`), and removes up to the limit
// of them a frame; a longer list or a larger window takes them back first.

#include <QAbstractListModel>
#include <QList>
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
    // The most slots a move of the window hands their new items at once, and the most slots
    // without an item that go at once; 0 for no limit. A new list is always handed at once.
    Q_PROPERTY(int handOverLimit READ handOverLimit WRITE setHandOverLimit NOTIFY handOverLimitChanged)
    // Whether some slots still wait for their new items or their removal (handOn() hands or
    // removes the next ones).
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)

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
    int handOverLimit() const { return m_handOverLimit; }
    void setHandOverLimit(int limit);
    bool pending() const;

    // The list index of the item the slot shows (its new one once handed); -1 for a slot that
    // waits for its removal.
    Q_INVOKABLE int itemIndex(int slot) const;
    // Whether the slot's delegate is to be shown: false while it waits for its removal, or for
    // its first item once taken back.
    Q_INVOKABLE bool shows(int slot) const;
    // Hands the next slots that wait their new items, as many as the limit allows; once none
    // waits, removes as many of the slots that wait for their removal.
    Q_INVOKABLE void handOn();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void windowChanged();
    void handOverLimitChanged();
    void pendingChanged();

private:
    static int itemIndex(int slot, int first, int slotCount);
    // The slots that show items: all but the last m_leaving.
    int liveSlots() const { return m_slots - m_leaving; }
    bool waitsForItems() const;
    // Keeps the first liveSlots slots; the others wait for their removal when they are more than
    // the limit, else they go at once.
    void leave(int liveSlots);
    void removeLeaving(int count);
    // Moves the window (and takes a new list, when given one); every slot whose item changed is
    // handed it, every slot of a new list too.
    void reshape(const QVariantList *newSource, int start, int size);
    // Hands the waiting slots their items, at most the limit, the slots of the items nearest the
    // window's middle first; the first renewedSlots slots (kept slots of a new list) are all
    // handed, whether their index changed or not.
    void handOver(int renewedSlots);
    void announce(const QList<int> &changedSlots);

    QVariantList m_source;
    int m_start = 0;
    int m_size = 0;
    int m_first = 0;
    int m_slots = 0;
    // The last slots, without an item, that wait for their removal.
    int m_leaving = 0;
    int m_handOverLimit = 0;
    // The list index each slot's delegate was handed.
    QList<int> m_handed;
};

} // namespace stelo
