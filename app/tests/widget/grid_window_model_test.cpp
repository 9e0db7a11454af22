// The window of a long list that a scrolled grid keeps items for: which item each slot shows, and
// which slots are told of a change.

#include "ui/widget/grid_window_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <set>

namespace stelo {
namespace {

QVariantList numbers(int count) {
    QVariantList list;
    for (int i = 0; i < count; ++i) {
        list.append(i);
    }
    return list;
}

// The items the slots show, in slot order.
QList<int> shown(const GridWindowModel &window) {
    QList<int> items;
    for (int slot = 0; slot < window.rowCount(); ++slot) {
        items.append(window.data(window.index(slot), Qt::UserRole).toInt());
        EXPECT_EQ(window.itemIndex(slot), items.last());
    }
    return items;
}

// The slots that dataChanged named since the spy started.
std::set<int> changedSlots(const QSignalSpy &spy) {
    std::set<int> named;
    for (const QList<QVariant> &signal : spy) {
        for (int slot = signal[0].toModelIndex().row(); slot <= signal[1].toModelIndex().row(); ++slot) {
            named.insert(slot);
        }
    }
    return named;
}

TEST(GridWindowModelTest, AMovedWindowHandsOnlyTheSlotsOfRowsThatLeftTheirNewItems) {
    GridWindowModel window;
    QAbstractItemModelTester tester(&window, QAbstractItemModelTester::FailureReportingMode::Fatal);
    window.setSource(numbers(100));
    window.setSize(12);
    EXPECT_EQ(window.rowCount(), 12);
    EXPECT_EQ(shown(window), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(window.roleNames().value(Qt::UserRole), "modelData");

    const struct {
        int start;
        int first;
        std::set<int> changed;
    } moves[] = {
        // One row of four down: the first row's slots take the new row.
        {4, 4, {0, 1, 2, 3}},
        {8, 8, {4, 5, 6, 7}},
        // Back up two rows.
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        // A jump: every slot.
        {84, 84, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        // Past the end the window stops at the list's last item.
        {96, 88, {0, 1, 2, 3}},
        {200, 88, {}},
        {-8, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const auto &move : moves) {
        QSignalSpy changes(&window, &GridWindowModel::dataChanged);
        window.setStart(move.start);
        EXPECT_EQ(window.first(), move.first) << move.start;
        EXPECT_EQ(changedSlots(changes), move.changed) << move.start;
        const QList<int> items = shown(window);
        EXPECT_EQ(std::set<int>(items.begin(), items.end()).size(), 12u);
        EXPECT_EQ(*std::min_element(items.begin(), items.end()), move.first);
    }
}

TEST(GridWindowModelTest, ANewListKeepsTheSlotsItNeedsAndRenewsEachOne) {
    GridWindowModel window;
    QAbstractItemModelTester tester(&window, QAbstractItemModelTester::FailureReportingMode::Fatal);
    window.setSize(8);
    window.setStart(40);
    window.setSource(numbers(100));
    EXPECT_EQ(window.first(), 40);

    // A search leaves three items: five slots go, the window moves back to the top.
    QSignalSpy removed(&window, &GridWindowModel::rowsRemoved);
    QSignalSpy changes(&window, &GridWindowModel::dataChanged);
    window.setSource({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(window.rowCount(), 3);
    EXPECT_EQ(window.first(), 0);
    EXPECT_EQ(changedSlots(changes), std::set<int>({0, 1, 2}));
    EXPECT_EQ(window.data(window.index(1), Qt::UserRole).toString(), "b");

    // Cleared, the list is whole again: the slots come back and the window is where it was.
    QSignalSpy inserted(&window, &GridWindowModel::rowsInserted);
    window.setSource(numbers(100));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(window.rowCount(), 8);
    EXPECT_EQ(window.first(), 40);

    window.setSource({});
    EXPECT_EQ(window.rowCount(), 0);
    EXPECT_EQ(window.itemIndex(0), -1);
}

} // namespace
} // namespace stelo
