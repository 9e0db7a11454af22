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

// Hands on until nothing waits; a window that keeps waiting fails the test instead of hanging it.
void handOnUntilDone(GridWindowModel &window) {
    for (int step = 0; step < 20 && window.pending(); ++step) {
        window.handOn();
    }
    EXPECT_FALSE(window.pending());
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

TEST(GridWindowModelTest, AJumpPastTheLimitHandsTheMiddleFirstAndKeepsWaitingSlotsAtTheirOldItems) {
    GridWindowModel window;
    QAbstractItemModelTester tester(&window, QAbstractItemModelTester::FailureReportingMode::Fatal);
    window.setSource(numbers(100));
    window.setSize(12);
    window.setHandOverLimit(4);
    QSignalSpy pending(&window, &GridWindowModel::pendingChanged);

    // One row of four is within the limit: handed at once.
    window.setStart(4);
    EXPECT_FALSE(window.pending());
    EXPECT_EQ(pending.size(), 0);

    // A jump renews all twelve slots: the middle row's (items 64 to 67) first, the other rows'
    // slots keep the items they had until handed on.
    QSignalSpy changes(&window, &GridWindowModel::dataChanged);
    window.setStart(60);
    EXPECT_TRUE(window.pending());
    EXPECT_EQ(pending.size(), 1);
    EXPECT_EQ(changedSlots(changes), std::set<int>({4, 5, 6, 7}));
    EXPECT_EQ(shown(window), QList<int>({12, 13, 14, 15, 64, 65, 66, 67, 8, 9, 10, 11}));

    // Every hand-on hands at most the limit, nearest the middle first from either side; the last
    // one ends the waiting.
    const std::set<int> handedOn[] = {{2, 3, 8, 9}, {0, 1, 10, 11}};
    for (const std::set<int> &handed : handedOn) {
        changes.clear();
        window.handOn();
        EXPECT_EQ(changedSlots(changes), handed);
    }
    EXPECT_FALSE(window.pending());
    EXPECT_EQ(pending.size(), 2);
    EXPECT_EQ(shown(window), QList<int>({60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71}));
    changes.clear();
    window.handOn();
    EXPECT_TRUE(changes.isEmpty());

    // A move while slots wait hands toward the newest window; a new list hands every slot at once.
    window.setStart(20);
    window.setStart(24);
    EXPECT_TRUE(window.pending());
    window.setSource(numbers(50));
    EXPECT_FALSE(window.pending());
    EXPECT_EQ(shown(window), QList<int>({24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35}));
}

TEST(GridWindowModelTest, AShorterListPastTheLimitHidesItsSurplusSlotsAndRemovesThemLimitByLimit) {
    GridWindowModel window;
    QAbstractItemModelTester tester(&window, QAbstractItemModelTester::FailureReportingMode::Fatal);
    window.setSource(numbers(100));
    window.setSize(12);
    window.setHandOverLimit(4);
    window.setStart(40);
    QSignalSpy removed(&window, &GridWindowModel::rowsRemoved);
    QSignalSpy changes(&window, &GridWindowModel::dataChanged);

    // A search leaves three items: the three kept slots are handed theirs at once, the nine others
    // are hidden and go four, four and one at a time.
    window.setSource({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(changedSlots(changes), std::set<int>({0, 1, 2}));
    EXPECT_TRUE(window.pending());
    EXPECT_EQ(window.rowCount(), 12);
    for (int slot = 0; slot < 12; ++slot) {
        EXPECT_EQ(window.shows(slot), slot < 3) << slot;
    }
    for (const int rowsLeft : {8, 4, 3}) {
        window.handOn();
        EXPECT_EQ(window.rowCount(), rowsLeft);
    }
    EXPECT_FALSE(window.pending());
    EXPECT_EQ(removed.size(), 3);

    // Another search while slots wait: a list of seven takes four of them back, which are handed
    // their items and shown; the five left over still go.
    window.setSource(numbers(100));
    window.setSource(numbers(3));
    ASSERT_EQ(window.rowCount(), 12);
    removed.clear();
    QSignalSpy inserted(&window, &GridWindowModel::rowsInserted);
    window.setSource(numbers(7));
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_EQ(window.rowCount(), 12);
    for (int slot = 0; slot < 12; ++slot) {
        EXPECT_EQ(window.shows(slot), slot < 7) << slot;
    }
    for (int slot = 0; slot < 7; ++slot) {
        EXPECT_EQ(window.itemIndex(slot), slot);
        EXPECT_EQ(window.data(window.index(slot), Qt::UserRole).toInt(), slot);
    }
    handOnUntilDone(window);
    EXPECT_EQ(window.rowCount(), 7);

    // Cleared, the whole list takes the slots back where the window was.
    window.setSource(numbers(100));
    EXPECT_EQ(window.rowCount(), 12);
    EXPECT_EQ(window.first(), 40);
    EXPECT_FALSE(window.pending());
    EXPECT_EQ(shown(window), QList<int>({48, 49, 50, 51, 40, 41, 42, 43, 44, 45, 46, 47}));

    // A smaller window leaves eight slots; a larger one again takes six back before they go. A slot
    // taken back by a move waits, hidden, until it is handed its item.
    window.setSize(4);
    EXPECT_EQ(window.rowCount(), 12);
    window.setSize(10);
    EXPECT_TRUE(window.pending());
    for (int slot = 0; slot < 12; ++slot) {
        EXPECT_EQ(window.shows(slot), slot < 10 && window.itemIndex(slot) >= 0) << slot;
    }
    EXPECT_FALSE(window.shows(4) && window.shows(5) && window.shows(6) && window.shows(7) &&
                 window.shows(8) && window.shows(9))
        << "more slots were taken back than the limit hands at once";
    handOnUntilDone(window);
    EXPECT_EQ(window.rowCount(), 10);
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_TRUE(window.shows(slot)) << slot;
    }
    EXPECT_EQ(shown(window), QList<int>({40, 41, 42, 43, 44, 45, 46, 47, 48, 49}));
}

} // namespace
} // namespace stelo
