/*
 * Checks that ProgressLabel::percent turns a fraction of 0 to 1 into a whole-number percentage
 * string, with halves rounded away from zero.
 */
#include "ui/widget/progress/progress_label.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(ProgressLabelTest, PercentRoundsHalvesAwayFromZero) {
    // Worked values: 0.125 gives 12.5, which rounds up to 13; 0.999 gives 99.9, so it reaches 100;
    // 0.004 gives 0.4, so it falls to 0.
    const QList<std::pair<double, QString>> cases{
        {0.0, QStringLiteral("0%")},     {0.125, QStringLiteral("13%")}, {0.2, QStringLiteral("20%")},
        {0.999, QStringLiteral("100%")}, {1.0, QStringLiteral("100%")},  {0.004, QStringLiteral("0%")},
    };
    for (const auto &[progress, expected] : cases) {
        EXPECT_EQ(ProgressLabel::percent(progress), expected) << progress;
    }
}

} // namespace
} // namespace stelo
